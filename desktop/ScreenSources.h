#pragma once

#include "wayland/PortalCapture.h"
#include "x11/ScreenGrabber.h"

#include <QRect>
#include <QString>
#include <memory>

namespace orv {

// The screen through the desktop portal (PortalCapture), mapped onto XWayland's screen.
class PortalScreenSource : public ScreenSource {
public:
    void prepare() override { m_portal.prepare(); }
    QImage grab(const QRect& rect) override;
    bool fromScreenCast() const { return m_portal.fromScreenCast(); }
    std::shared_ptr<ScreenCast> screenCast() { return m_portal.screenCast(); }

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
    // The portal's screen cast, shared with a recording (PortalCapture::screenCast).
    std::shared_ptr<ScreenCast> screenCast() { return m_portalSource.screenCast(); }

private:
    const bool m_portal;
    X11ScreenSource m_x11;
    PortalScreenSource m_portalSource;
};

} // namespace orv
