/*
 * Turns a screen density and a window or screen rectangle into the frame's measures, its hole and
 * the first-run places, by plain arithmetic with no state kept between calls.
 */
#include "frame/FrameGeometry.h"

#include <cmath>

namespace orv {

int bandWidthForPpi(int ppi) {
    return int(std::lround(ppi * 12 / 96.0));
}

int sizingBorderForPpi(int ppi) {
    return std::max(1, int(std::lround(ppi * 4 / 96.0)));
}

QRect holeRect(QPoint clientOrigin, QSize clientSize, int b) {
    return QRect(clientOrigin.x() + b, clientOrigin.y() + b, clientSize.width() - 2 * b,
                 clientSize.height() - 2 * b);
}

QRect frameWindowHole(const QRect& window, int ppi) {
    const int band = bandWidthForPpi(ppi), border = sizingBorderForPpi(ppi);
    // A window too small is treated as having the smallest client area: at 96 ppi, a width of 20
    // leaves 12, raised to 25, so the hole is 1 wide.
    const QSize client(std::max(window.width() - 2 * border, minimumClientSize(band)),
                       std::max(window.height() - 2 * border, minimumClientSize(band)));
    return holeRect(window.topLeft() + QPoint(border, border), client, band);
}

QRect defaultFrameRect(QRect screen) {
    return QRect(screen.x() + screen.width() / 4, screen.y() + screen.height() / 4,
                 screen.width() / 2, screen.height() / 2);
}

QPoint defaultRemotePos(QRect screen) {
    return screen.topLeft() + QPoint(screen.width() / 2 - 50, screen.height() / 2 - 130);
}

} // namespace orv
