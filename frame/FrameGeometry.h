#pragma once

#include <QRect>

namespace orv {

// Geometry of the capture frame, kept free of any window so it can be checked alone.
// QRect here is used as (left, top, width, height); its right edge is left + width.

// The band's width in pixels: 12 at 96 pixels per inch, scaled with the density.
int bandWidthForPpi(int ppi);
// The frame's own sizing border: 4 pixels at 96 pixels per inch.
int sizingBorderForPpi(int ppi);
// The smallest client width or height: the hole stays at least one pixel.
inline int minimumClientSize(int bandWidth) {
    return 2 * bandWidth + 1;
}

// The hole in screen coordinates, from the client origin and size.
QRect holeRect(QPoint clientOrigin, QSize clientSize, int bandWidth);

// The hole of a frame window whose outer rectangle is `window`, at `ppi`: inside the sizing
// border and the band, the client area kept at its smallest size at least.
QRect frameWindowHole(const QRect& window, int ppi);

// First-run places, centred on the primary screen's geometry (its origin need not be
// (0, 0) where there are several monitors).
QRect defaultFrameRect(QRect screen);
QPoint defaultRemotePos(QRect screen);

} // namespace orv
