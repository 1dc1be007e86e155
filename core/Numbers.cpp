#include "core/Numbers.h"

#include <climits>
#include <cmath>

namespace orv {

int rnd(double x) {
    if (std::isnan(x)) return 0;
    if (x >= double(INT_MAX)) return INT_MAX;
    if (x <= double(INT_MIN)) return INT_MIN;
    // Explicit, so a changed floating-point rounding mode cannot alter the layout.
    double down = std::floor(x);
    double frac = x - down; // exact: x and floor(x) share their exponent range
    if (frac > 0.5 || (frac == 0.5 && std::fmod(down, 2.0) != 0.0)) down += 1.0;
    return int(down);
}

} // namespace orv
