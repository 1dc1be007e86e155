#pragma once

#include <QRect>
#include <QSize>

namespace platform {

// The primary screen's geometry in pixels (its origin need not be (0, 0) on X11).
QRect PrimaryScreenGeometry();
inline QSize PrimaryScreenSize() {
    return PrimaryScreenGeometry().size();
}
// The part of the screen at `point` that windows may take (less panels and docks); the
// primary screen's when no screen is there.
QRect AvailableAreaAt(QPoint point);
// The screen's logical pixels per inch (96 at normal size).
int ScreenPixelsPerInch();

} // namespace platform
