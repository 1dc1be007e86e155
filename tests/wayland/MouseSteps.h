#pragma once

#include <algorithm>
#include <cstdlib>

// The places a mouse reports on the pointer's way from (fromX, fromY) to (toX, toY): steps
// of at most 8 pixels, the last one at the end; a first move, from nowhere known yet
// (fromX < 0), jumps. Calls `step(x, y)` for each.
template <typename Step> void mouseSteps(long fromX, long fromY, long toX, long toY, Step step) {
    const long steps =
        fromX < 0 ? 1
                  : std::max({1L, std::labs(toX - fromX) / 8 + 1, std::labs(toY - fromY) / 8 + 1});
    for (long i = 1; i <= steps; ++i)
        step(fromX < 0 ? toX : fromX + (toX - fromX) * i / steps,
             fromY < 0 ? toY : fromY + (toY - fromY) * i / steps);
}
