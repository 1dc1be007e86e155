#pragma once

#include <QString>

namespace orv {

// Whether the desktop is a Wayland session, where the program runs on XWayland:
// WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland".
bool inWaylandSession();

// Whether captures go through the desktop portal: in a Wayland session, where the X
// screen holds only X clients; not elsewhere, where the X server's own pixels are the
// screen. ORV_SCREEN_SOURCE=portal (or =screenshot) or =x11 forces either; another value
// is reported on `warning` and ignored.
bool portalChosen(QString* warning = nullptr);

// Whether the portal's screen cast may serve captures: not with ORV_SCREEN_SOURCE=screenshot,
// which keeps to the portal's Screenshot.
bool screenCastAllowed();

} // namespace orv
