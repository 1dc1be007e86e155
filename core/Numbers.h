#pragma once

namespace orv {

// The number rules the layouts share: the thumbnail, the page and the print job round and
// halve alike.

// Nearest integer, an exact half going to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Values beyond the int range saturate and NaN gives 0, so a broken printer cannot
// turn the layout into undefined behaviour.
int rnd(double x);

// n / 2 truncated toward zero (7 -> 3, -7 -> -3).
inline int half(int n) {
    return n / 2;
}

} // namespace orv
