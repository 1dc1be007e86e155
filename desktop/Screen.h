#pragma once

#include <QRect>
#include <QSize>

namespace orv {

// The primary screen's geometry in pixels (its origin need not be (0, 0) on X11).
QRect primaryScreenGeometry();
// The part of the screen at `point` that windows may take (less panels and docks); the
// primary screen's when no screen is there.
QRect availableAreaAt(QPoint point);
// The screen's logical pixels per inch (96 at normal size).
int screenPixelsPerInch();

// A length laid out for 96 pixels per inch, on a screen of `ppi`: v * ppi / 96 rounded to
// the nearest integer, halves away from zero. Exact at 96.
int scaleToPpi(int v, int ppi);
// Each of left, top, width and height scaled on its own.
QRect scaleToPpi(const QRect& r, int ppi);

} // namespace orv
