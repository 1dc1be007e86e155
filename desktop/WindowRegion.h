#pragma once

class QRegion;
class QWidget;

namespace orv {

// The window regions of the desktop sessions.

// Makes a top-level window see-through on compositors that ignore X shapes, as Wayland
// compositors do with XWayland windows: the window gets a visual with alpha (what it
// leaves unpainted or paints transparent shows what lies beneath) and its region is given
// as the X Shape input region too. Call from the constructor, before the native window
// exists.
void seeThroughByAlpha(QWidget* window);

// Gives a top-level window its region (QWidget::setMask): Qt's mask is the X Shape
// bounding region only, which is enough where the window manager or compositor applies
// it; a window see-through by alpha gets it as its input region too.
void applyWindowRegion(QWidget* window, const QRegion& region);

} // namespace orv
