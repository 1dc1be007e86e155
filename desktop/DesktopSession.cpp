/*
 * Picks the session class by tests whose order matters, the most specific first.
 */
#include "desktop/DesktopSession.h"

#include "desktop/I3Session.h"
#include "desktop/SwaySession.h"
#include "desktop/XWaylandSession.h"
#include "wayland/SessionType.h"
#include "x11/Xcb.h"

namespace orv {

std::unique_ptr<DesktopSession> chooseDesktopSession() {
    xcb_connection_t* c = programXConnection();
    // Comes before the Wayland test, which would otherwise choose XWaylandSession.
    if (underWlrootsWindowManager(c)) return std::make_unique<SwaySession>();
    // Without an X connection the name stays empty and cannot match i3.
    const QByteArray windowManager = c ? windowManagerName(c) : QByteArray();
    if (inWaylandSession()) return std::make_unique<XWaylandSession>(windowManager);
    if (windowManager == "i3") return std::make_unique<I3Session>();
    return std::make_unique<X11Session>(windowManager);
}

} // namespace orv
