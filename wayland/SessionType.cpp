/*
 * Decides from environment variables, read afresh at each call, which way captures go;
 * portalChosen() falls back on inWaylandSession() where ORV_SCREEN_SOURCE settles nothing.
 */
#include "wayland/SessionType.h"

#include <QtGlobal>

namespace orv {

bool inWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

bool portalChosen(QString* warning) {
    const QString forced = qEnvironmentVariable("ORV_SCREEN_SOURCE");
    if (forced == QLatin1String("portal") || forced == QLatin1String("screenshot")) return true;
    if (forced == QLatin1String("x11")) return false;
    // The comparisons above are case-sensitive, so "X11" ends up here; an empty value counts as
    // unset and gives no warning.
    if (!forced.isEmpty() && warning)
        *warning =
            QStringLiteral("ORV_SCREEN_SOURCE is \"%1\", not x11, portal or screenshot: ignored")
                .arg(forced);
    return inWaylandSession();
}

} // namespace orv

namespace orv {

bool screenCastAllowed() {
    return qEnvironmentVariable("ORV_SCREEN_SOURCE") != QLatin1String("screenshot");
}

} // namespace orv
