#pragma once

#include <QImage>
#include <QRect>

namespace orv {

// The frame's band as the painting function makes it, for a frame window at `window`
// (96 pixels per inch: band 12, sizing border 4).
QImage expectedBand(QRect window, bool rulers);

// How many pixels of the frame's band on screen differ from the band painted off-screen
// for the frame's place. Only the part on the screen counts.
int bandDifference(const QImage& screen, QRect window, bool rulers);

} // namespace orv
