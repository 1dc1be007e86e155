/*
 * Asks the X server and the window manager over xcb for what the program needs around Qt's own
 * windows. The display check opens and closes a connection of its own and needs no Qt application;
 * the other entry points share Qt's connection and do nothing or fall back where the platform is
 * not xcb. Moves and frame sizes are requested by client messages to the root window, sent only
 * when _NET_SUPPORTED lists them. Replies from xcb are heap blocks, freed here once their values
 * are read.
 */
#include "platform/X11.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMargins>
#include <QPoint>
#include <QThread>
#include <QWidget>
#include <QWindow>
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
    // xcb_connect returns an object even when it fails, so the error has to be read from it, and
    // it is disconnected in both cases.
    const bool ok = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return ok;
}

namespace {
xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    // The 0 lets the server create an unknown atom, so XCB_ATOM_NONE comes back only when the
    // request itself fails. Each call waits for a round trip.
    auto cookie = xcb_intern_atom(c, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// The program's own X connection; none under the offscreen platform of the tests.
xcb_connection_t* qtConnection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

bool windowManagerSupports(xcb_connection_t* c, xcb_atom_t atom) {
    const xcb_atom_t supported = internAtom(c, "_NET_SUPPORTED");
    auto cookie = xcb_get_property(c, 0, rootOf(c), supported, XCB_ATOM_ATOM, 0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    const auto* atoms =
        reply ? static_cast<const xcb_atom_t*>(xcb_get_property_value(reply)) : nullptr;
    // The length is in bytes and an atom takes 4. Without a reply atoms is null and count 0, so
    // the search below runs over an empty range and gives false.
    const int count = reply ? xcb_get_property_value_length(reply) / 4 : 0;
    const bool found = std::find(atoms, atoms + count, atom) != atoms + count;
    free(reply);
    return found;
}

// The direction codes of _NET_WM_MOVERESIZE.
uint32_t moveResizeDirection(Qt::Edges edges) {
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    // Codes run clockwise from 0 at the top left corner to 7 at the left edge: Top with Right
    // gives 2, Bottom with Left gives 6. Top and bottom are tested first because the corners are
    // settled there.
    if (top) return left ? 0 : right ? 2 : 1;
    if (bottom) return right ? 4 : left ? 6 : 5;
    if (right) return 3;
    if (left) return 7;
    return 8; // move
}
} // namespace

bool StartSystemMoveResize(QWidget* window, QPoint globalPress, Qt::Edges edges) {
    xcb_connection_t* c = qtConnection();
    if (!c) return false;
    const xcb_atom_t moveResize = internAtom(c, "_NET_WM_MOVERESIZE");
    if (!windowManagerSupports(c, moveResize)) return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = moveResize;
    message.data.data32[0] = uint32_t(globalPress.x());
    message.data.data32[1] = uint32_t(globalPress.y());
    message.data.data32[2] = moveResizeDirection(edges);
    message.data.data32[3] = XCB_BUTTON_INDEX_1;
    message.data.data32[4] = 1; // from a normal application
    // The press's implicit grab would keep the pointer from the window manager.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    // The window manager holds the substructure redirect on the root window, so an event sent
    // there with these masks reaches it.
    xcb_send_event(c, 0, rootOf(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    return true;
}

void SkipTaskbar(QWidget* window) {
    xcb_connection_t* c = qtConnection();
    if (!c) return;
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
        // Appending keeps the states already on the window, and the search keeps a second call
        // from listing an atom twice.
        if (std::find(present, present + count, atom) == present + count)
            xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &atom);
    }
    free(reply);
    xcb_flush(c);
}

QMargins WindowFrameMargins(QWidget* window) {
    xcb_connection_t* c = qtConnection();
    const xcb_atom_t request = c ? internAtom(c, "_NET_REQUEST_FRAME_EXTENTS") : 0;
    if (!c || !windowManagerSupports(c, request))
        return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const xcb_window_t id = xcb_window_t(window->winId());
    const xcb_atom_t extents = internAtom(c, "_NET_FRAME_EXTENTS");
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(c, 0, rootOf(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    // The answer is the property, set by the window manager; Qt's reader takes the events,
    // so the property is polled.
    const QDeadlineTimer deadline(500);
    // The property is read at least once; each read without an answer is followed by a 5 ms sleep,
    // so the caller can be held for about half a second.
    do {
        auto cookie = xcb_get_property(c, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
        // A property not yet set comes back with format 0 and no values, which counts as no answer
        // yet.
        const bool answered = reply && reply->format == 32 && reply->value_len == 4;
        QMargins margins;
        if (answered) {
            // left, right, top, bottom
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            // QMargins takes left, top, right, bottom, so the middle values change places: 4, 5,
            // 28, 6 becomes left 4, top 28, right 5, bottom 6.
            margins = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
        }
        free(reply);
        if (answered) return margins;
        QThread::msleep(5);
    } while (!deadline.hasExpired());
    return {};
}

} // namespace platform
