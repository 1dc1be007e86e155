#include "platform/X11.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace platform {

bool CanConnectToDisplay(QString& tried) {
    const QByteArray display = qgetenv("DISPLAY");
    tried = display.isEmpty() ? QStringLiteral("DISPLAY is not set")
                              : QStringLiteral("DISPLAY=%1").arg(QString::fromLocal8Bit(display));
    if (display.isEmpty()) return false;
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    const bool ok = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return ok;
}

namespace {
xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    auto cookie = xcb_intern_atom(c, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}
} // namespace

void SkipTaskbar(QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || QGuiApplication::platformName() != QLatin1String("xcb")) return; // offscreen tests
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t state = internAtom(c, "_NET_WM_STATE");
    // Qt merges its own states (above) with what it finds on the window when it maps it.
    auto cookie = xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 64);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    const auto* present =
        reply ? static_cast<const xcb_atom_t*>(xcb_get_property_value(reply)) : nullptr;
    const int count = reply ? xcb_get_property_value_length(reply) / 4 : 0;
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t atom = internAtom(c, name);
        if (std::find(present, present + count, atom) == present + count)
            xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &atom);
    }
    free(reply);
    xcb_flush(c);
}

} // namespace platform
