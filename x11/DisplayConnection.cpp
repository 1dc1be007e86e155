/*
 * Opens an xcb connection and answers questions about monitors and text density with blocking
 * requests on it. The constructor either leaves a working connection or throws, so the queries
 * don't test for a missing one. Each query asks the server anew and falls back to a plain answer
 * when a reply is absent: the whole root window, or 96 pixels per inch.
 */
#include "x11/DisplayConnection.h"

#include "core/Exception.h"

#include <cstdlib>
#include <memory>
#include <xcb/randr.h>
#include <xcb/xcb.h>

namespace orv {

namespace {

// xcb allocates replies with malloc, so they go back through free, not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// Stops at the last screen when `number` is too high, so the result is a real screen. It points
// into the connection's setup data and must not be freed or used after the disconnect.
const xcb_screen_t* rootScreen(xcb_connection_t* c, int number) {
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (; number > 0 && it.rem > 1; --number)
        xcb_screen_next(&it);
    return it.data;
}

} // namespace

DisplayConnection::DisplayConnection() {
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        throw Exception(QStringLiteral("cannot connect to an X display (DISPLAY is not set)"));
    m_conn = xcb_connect(display.constData(), &m_screenNumber);
    if (xcb_connection_has_error(m_conn)) {
        // xcb_connect returns an object even on failure, and the destructor does not run after a
        // throw, so it is released here.
        xcb_disconnect(m_conn);
        throw Exception(QStringLiteral("cannot connect to an X display (DISPLAY=%1)")
                            .arg(QString::fromLocal8Bit(display)));
    }
    // Asked now, answered while the rest is set up.
    xcb_prefetch_extension_data(m_conn, &xcb_randr_id);
}

DisplayConnection::~DisplayConnection() {
    xcb_disconnect(m_conn);
}

QList<QRect> DisplayConnection::screens() const {
    const xcb_screen_t* screen = rootScreen(m_conn, m_screenNumber);
    const QList<QRect> whole{QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels)};
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(m_conn, &xcb_randr_id);
    if (!randr || !randr->present) return whole;
    Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(m_conn, xcb_randr_query_version(m_conn, 1, 5), nullptr));
    // GetMonitors came with RandR 1.5: a server that answers 1.4 gets the whole root window, one
    // that answers 1.6 goes on.
    if (!version || version->major_version < 1 ||
        (version->major_version == 1 && version->minor_version < 5))
        return whole;
    Reply<xcb_randr_get_monitors_reply_t> monitors(xcb_randr_get_monitors_reply(
        m_conn, xcb_randr_get_monitors(m_conn, screen->root, 1), nullptr));
    if (!monitors) return whole;
    QList<QRect> screens;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        const QRect r(it.data->x, it.data->y, it.data->width, it.data->height);
        if (it.data->primary)
            screens.prepend(r);
        else
            screens.append(r);
    }
    return screens.isEmpty() ? whole : screens;
}

int DisplayConnection::pixelsPerInch() const {
    // A developer's setting, which Qt puts above the desktop's.
    if (const int forced = qEnvironmentVariableIntValue("QT_FONT_DPI"); forced > 0) return forced;
    const xcb_window_t root = rootScreen(m_conn, m_screenNumber)->root;
    QByteArray resources;
    // The property is read in pieces of up to 8192 four-byte units, 32768 bytes. One of 40000
    // bytes takes two reads, the second from unit 8192; a missing property fails the format test
    // at once and leaves the text empty.
    for (uint32_t offset = 0;;) {
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_conn,
                                   xcb_get_property(m_conn, 0, root, XCB_ATOM_RESOURCE_MANAGER,
                                                    XCB_ATOM_STRING, offset / 4, 8192),
                                   nullptr));
        if (!reply || reply->format != 8 || reply->type != XCB_ATOM_STRING) break;
        const int length = xcb_get_property_value_length(reply.get());
        resources.append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
        offset += uint32_t(length);
        if (reply->bytes_after == 0) break;
    }
    const int dpi = xftDpi(resources);
    return dpi > 0 ? dpi : 96;
}

int xftDpi(const QByteArray& resources) {
    static const QByteArray Name = QByteArrayLiteral("Xft.dpi:\t");
    int dpi = 0;
    for (const QByteArray& line : resources.split('\n')) {
        // The match is exact, tab included, so a line spaced otherwise is passed over.
        if (!line.startsWith(Name)) continue;
        bool ok = false;
        // Some desktops have written a fraction.
        const int value = qRound(line.mid(Name.size()).toDouble(&ok));
        // A value that is no number leaves the earlier one standing; "120.4" gives 120.
        if (ok) dpi = value;
    }
    return dpi;
}

} // namespace orv
