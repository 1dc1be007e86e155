/*
 * Supplies screen pictures either from the desktop portal or from X11. The session source decides
 * between them once, in its constructor, and sends each later call to the chosen one. A portal
 * grab first asks the X server for its root window's size, so it needs an X connection as well.
 */
#include "desktop/ScreenSources.h"

#include "core/Exception.h"
#include "wayland/SessionType.h"
#include "x11/Xcb.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <xcb/xcb.h>

namespace orv {

namespace {
// The size of XWayland's root window, onto which the portal's picture is mapped.
QSize xScreenSize() {
    xcb_connection_t* c = programXConnection();
    if (!c)
        throw Exception(QCoreApplication::translate("orv::ScreenGrabber",
                                                    "Screen capture needs an X11 display"));
    const xcb_window_t root = rootWindow(c);
    // The call waits for the server's answer; null means that none came or that the request
    // failed.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr);
    if (!geometry)
        throw Exception(QCoreApplication::translate(
            "orv::ScreenGrabber", "Cannot copy the screen: the X connection is broken"));
    const QSize size(geometry->width, geometry->height);
    // XCB allocates replies with malloc and leaves them to the caller; the size was copied out
    // before.
    std::free(geometry);
    return size;
}
} // namespace

QImage PortalScreenSource::grab(const QRect& rect) {
    // Checked before the X server or the portal is asked for anything.
    if (rect.isEmpty())
        throw Exception(
            QCoreApplication::translate("orv::ScreenGrabber",
                                        "Cannot capture an empty rectangle of %1 x %2 pixels")
                .arg(rect.width())
                .arg(rect.height()));
    const QSize screen = xScreenSize();
    return m_portal.grab(screen, rect);
}

namespace {
bool chooseReporting() {
    QString warning;
    const bool portal = portalChosen(&warning);
    // A warning does not stop the choice: the returned source is used either way.
    if (!warning.isEmpty()) std::fprintf(stderr, "orv: %s\n", qPrintable(warning));
    return portal;
}
} // namespace

SessionScreenSource::SessionScreenSource() : m_portal(chooseReporting()) {}

void SessionScreenSource::prepare() {
    if (m_portal) m_portalSource.prepare();
}

QImage SessionScreenSource::grab(const QRect& rect) {
    return m_portal ? m_portalSource.grab(rect) : m_x11.grab(rect);
}

} // namespace orv
