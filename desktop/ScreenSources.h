#pragma once

#include "x11/ScreenGrabber.h"

#include <QRect>
#include <QString>

namespace orv {

// The screen through the desktop portal: each grab takes the portal's picture of the whole
// desktop and the part of it that shows `rect` of the X screen.
class PortalScreenSource : public ScreenSource {
public:
    QImage grab(const QRect& rect) override;
};

// The session's screen source, chosen once when it is made (portalChosen; an ignored
// ORV_SCREEN_SOURCE is reported on standard error).
class SessionScreenSource : public ScreenSource {
public:
    SessionScreenSource();
    QImage grab(const QRect& rect) override;

private:
    const bool m_portal;
    X11ScreenSource m_x11;
    PortalScreenSource m_portalSource;
};

} // namespace orv
