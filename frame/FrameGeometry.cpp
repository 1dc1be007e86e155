/*
 * Turns pixel density and window or screen rectangles into the frame's measures, keeping no state
 * between calls.
 */
#include "frame/FrameGeometry.h"

#include <cmath>

int BandWidthForPpi(int ppi) {
    return int(std::lround(ppi * 12 / 96.0));
}

int SizingBorderForPpi(int ppi) {
    return std::max(1, int(std::lround(ppi * 4 / 96.0)));
}

QRect HoleRect(QPoint clientOrigin, QSize clientSize, int b) {
    return QRect(clientOrigin.x() + b, clientOrigin.y() + b, clientSize.width() - 2 * b,
                 clientSize.height() - 2 * b);
}

QRect FrameWindowHole(const QRect& window, int ppi) {
    const int band = BandWidthForPpi(ppi), border = SizingBorderForPpi(ppi);
    // At 96 ppi a 20 x 20 window leaves 12, raised to 25; the hole is then 1 x 1, 16 pixels in
    // from the window's corner.
    const QSize client(std::max(window.width() - 2 * border, MinimumClientSize(band)),
                       std::max(window.height() - 2 * border, MinimumClientSize(band)));
    return HoleRect(window.topLeft() + QPoint(border, border), client, band);
}

QRect DefaultFrameRect(QRect screen) {
    return QRect(screen.x() + screen.width() / 4, screen.y() + screen.height() / 4,
                 screen.width() / 2, screen.height() / 2);
}

QPoint DefaultRemotePos(QRect screen) {
    // A 1920 x 1080 screen at (0, 0) gives (910, 410).
    return screen.topLeft() + QPoint(screen.width() / 2 - 50, screen.height() / 2 - 130);
}
