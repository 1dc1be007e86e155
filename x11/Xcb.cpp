/*
 * Wraps xcb requests as blocking calls: each sends its request, waits for the reply and frees it.
 * Failures come back as a null connection, XCB_ATOM_NONE or an empty name, not as exceptions. The
 * window manager's name is found in two steps, from the root window to a window it points to.
 */
#include "x11/Xcb.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace orv {

xcb_connection_t* programXConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    // The 0 has the server create an atom that does not exist yet.
    auto cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_window_t rootWindow(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

QByteArray windowManagerName(xcb_connection_t* c) {
    auto windowProperty = [c](xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
        // The length counts 4-byte units, so at most 1024 bytes come back. A property of another
        // type yields an empty value.
        auto cookie = xcb_get_property(c, 0, window, property, type, 0, 256);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
        const QByteArray value =
            reply ? QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply))
                  : QByteArray();
        std::free(reply);
        return value;
    };
    const QByteArray check =
        windowProperty(rootWindow(c), internAtom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    // A window id is 32 bits; a missing property gives 0 bytes and ends the search before the cast
    // below.
    if (check.size() != 4) return {};
    return windowProperty(*reinterpret_cast<const xcb_window_t*>(check.constData()),
                          internAtom(c, "_NET_WM_NAME"), internAtom(c, "UTF8_STRING"));
}

bool underWlrootsWindowManager(xcb_connection_t* c) {
    // The null test comes first, so the result of programXConnection can be passed straight in.
    return c && windowManagerName(c) == QByteArrayLiteral("wlroots wm");
}

} // namespace orv
