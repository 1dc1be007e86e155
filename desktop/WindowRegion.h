#pragma once

class QRegion;
class QWidget;

namespace orv {

// Makes a top-level window see-through where its region leaves it open, on compositors
// that ignore X shapes as Wayland compositors do with XWayland windows: in a Wayland
// session the window gets a visual with alpha (what it leaves unpainted or paints
// transparent shows what lies beneath) and its region is given as the X Shape input
// region too. Call from the constructor, before the native window exists. Elsewhere the
// X shape alone opens the window.
void seeThroughWhereShapesAreIgnored(QWidget* window);

// Gives a top-level window its region (QWidget::setMask): outside it the window shows and
// takes no input. Qt's mask is the X Shape bounding region only, which is enough where
// the window manager or compositor applies it.
void setWindowRegion(QWidget* window, const QRegion& region);

} // namespace orv
