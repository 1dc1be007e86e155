#pragma once

#include "platform/ScreenGrabber.h"

#include <QRect>
#include <QString>

class QRegion;
class QWidget;

namespace platform {

// The screen through the desktop portal: each grab takes the portal's picture of the whole
// desktop and the part of it that shows `rect` of the X screen.
class PortalScreenSource : public ScreenSource {
public:
    QImage grab(const QRect& rect) override;
};

// The session's screen source, chosen once when it is made (PortalChosen; an ignored
// ORV_SCREEN_SOURCE is reported on standard error).
class SessionScreenSource : public ScreenSource {
public:
    SessionScreenSource();
    QImage grab(const QRect& rect) override;

private:
    const bool Portal;
    X11ScreenSource X11;
    PortalScreenSource PortalSource;
};

// Makes a top-level window see-through where its region leaves it open, on compositors
// that ignore X shapes as Wayland compositors do with XWayland windows: in a Wayland
// session the window gets a visual with alpha (what it leaves unpainted or paints
// transparent shows what lies beneath) and its region is given as the X Shape input
// region too. Call from the constructor, before the native window exists. Elsewhere the
// X shape alone opens the window.
void SeeThroughWhereShapesAreIgnored(QWidget* window);

// kwin hands an X client's clipboard to Wayland clients only while one of XWayland's
// windows has the focus, which none of the program's has once a capture has hidden them
// all (in full-screen mode). In a Wayland session other than wlroots' this asks the focus
// for `window`, shown again, and waits a moment until it has it, so that what goes on the
// clipboard next reaches Wayland clients.
void TakeFocusBack(QWidget& window);

// Gives a top-level window its region (QWidget::setMask): outside it the window shows and
// takes no input. Qt's mask is the X Shape bounding region only, which is enough where
// the window manager or compositor applies it.
void SetWindowRegion(QWidget* window, const QRegion& region);

} // namespace platform
