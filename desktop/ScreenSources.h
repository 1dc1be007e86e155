#pragma once

#include "wayland/PortalCapture.h"
#include "x11/ScreenGrabber.h"

#include <QRect>
#include <QString>

namespace orv {

// The screen through the desktop portal (PortalCapture), mapped onto XWayland's screen.
class PortalScreenSource : public ScreenSource {
public:
    void prepare() override { m_portal.prepare(); }
    QImage grab(const QRect& rect) override;
    bool fromScreenCast() const { return m_portal.fromScreenCast(); }

private:
    PortalCapture m_portal;
};

// The session's screen source, chosen once when it is made (portalChosen; an ignored
// ORV_SCREEN_SOURCE is reported on standard error).
class SessionScreenSource : public ScreenSource {
public:
    SessionScreenSource();
    void prepare() override;
    QImage grab(const QRect& rect) override;

private:
    const bool m_portal;
    X11ScreenSource m_x11;
    PortalScreenSource m_portalSource;
};

} // namespace orv
