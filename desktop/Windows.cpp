#include "desktop/Windows.h"

#include "wayland/SessionType.h"
#include "wayland/Sway.h"
#include "wayland/XWaylandDrag.h"
#include "x11/Xcb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <xcb/xcb.h>

namespace orv {

bool canConnectToDisplay(QString& tried) {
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
bool windowManagerSupports(xcb_connection_t* c, xcb_atom_t atom) {
    const xcb_atom_t supported = internAtom(c, "_NET_SUPPORTED");
    auto cookie = xcb_get_property(c, 0, rootWindow(c), supported, XCB_ATOM_ATOM, 0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    const auto* atoms =
        reply ? static_cast<const xcb_atom_t*>(xcb_get_property_value(reply)) : nullptr;
    const int count = reply ? xcb_get_property_value_length(reply) / 4 : 0;
    const bool found = std::find(atoms, atoms + count, atom) != atoms + count;
    free(reply);
    return found;
}

// Adds the named atoms that a window's atom-list property lacks.
void appendMissingAtoms(xcb_connection_t* c, xcb_window_t window, const char* property,
                        std::initializer_list<const char*> names) {
    const xcb_atom_t list = internAtom(c, property);
    auto cookie = xcb_get_property(c, 0, window, list, XCB_ATOM_ATOM, 0, 64);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    const auto* present =
        reply ? static_cast<const xcb_atom_t*>(xcb_get_property_value(reply)) : nullptr;
    const int count = reply ? xcb_get_property_value_length(reply) / 4 : 0;
    for (const char* name : names) {
        const xcb_atom_t atom = internAtom(c, name);
        if (std::find(present, present + count, atom) == present + count)
            xcb_change_property(c, XCB_PROP_MODE_APPEND, window, list, XCB_ATOM_ATOM, 32, 1, &atom);
    }
    free(reply);
    xcb_flush(c);
}

// The direction codes of _NET_WM_MOVERESIZE.
uint32_t moveResizeDirection(Qt::Edges edges) {
    const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
    const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
    if (top) return left ? 0 : right ? 2 : 1;
    if (bottom) return right ? 4 : left ? 6 : 5;
    if (right) return 3;
    if (left) return 7;
    return 8; // move
}

// Where a window asked to be put when it was mapped, as Qt wrote it into WM_NORMAL_HINTS.
struct AskedGeometry {
    bool positioned = false;
    bool sized = false;
    // With north-west gravity the position is the window manager's frame's, unless there
    // is none.
    bool clientPosition = false;
    QRect geometry;
};

AskedGeometry askedGeometry(xcb_connection_t* c, QWidget* window) {
    enum { UserPosition = 1, UserSize = 2, ProgramPosition = 4, ProgramSize = 8, Gravity = 512 };
    auto cookie = xcb_get_property(c, 0, xcb_window_t(window->winId()), XCB_ATOM_WM_NORMAL_HINTS,
                                   XCB_ATOM_WM_SIZE_HINTS, 0, 18);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    AskedGeometry asked;
    if (reply && xcb_get_property_value_length(reply) == 18 * 4) {
        const auto* hints = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        asked.positioned = hints[0] & (UserPosition | ProgramPosition);
        asked.sized = hints[0] & (UserSize | ProgramSize);
        asked.clientPosition = window->windowFlags() & Qt::FramelessWindowHint ||
                               (hints[0] & Gravity && hints[17] == XCB_GRAVITY_STATIC);
        asked.geometry =
            QRect(int32_t(hints[1]), int32_t(hints[2]), int32_t(hints[3]), int32_t(hints[4]));
    }
    free(reply);
    return asked;
}

// Applies floatAtOwnGeometry's requests each time its window is shown.
class FloatingWindow : public QObject {
public:
    FloatingWindow(QWidget* window, std::function<QRect(const QMargins&)> fit)
        : QObject(window), m_fit(std::move(fit)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* window = static_cast<QWidget*>(watched);
        xcb_connection_t* c = programXConnection();
        // Tiling window managers float a window whose types include a utility window's;
        // the others take the first type they know, which stays Qt's own.
        appendMissingAtoms(c, xcb_window_t(window->winId()), "_NET_WM_WINDOW_TYPE",
                           {"_NET_WM_WINDOW_TYPE_UTILITY"});
        // sway frames the window once it has it; then it goes where an X window manager
        // would have put it, from the place Qt asked for when it mapped the window.
        const auto placeInSwayFrame = [this,
                                       window](const QMargins& frame) -> std::optional<QRect> {
            if (m_fit) return m_fit(frame).marginsAdded(frame);
            const AskedGeometry asked = askedGeometry(programXConnection(), window);
            if (!asked.positioned) return std::nullopt;
            const QPoint corner = asked.geometry.topLeft();
            return QRect(asked.clientPosition ? corner - QPoint(frame.left(), frame.top()) : corner,
                         QSize());
        };
        if (placeShownThroughSway(window, placeInSwayFrame)) {
            selectRawMotion();
            return false;
        }
        // i3 puts a new floating window's outer frame (with its own title bar and border,
        // even where it then drops them) at the place asked for, and centres one asked for
        // at 0, 0; but it puts the client area where a floating window's request says.
        // So once the window is mapped, which comes right after this event, ask again
        // where the place asked for was the client area's.
        QTimer::singleShot(0, window, [window] {
            if (!window->isVisible()) return;
            xcb_connection_t* c = programXConnection();
            const AskedGeometry asked = askedGeometry(c, window);
            if (!asked.positioned || !asked.clientPosition) return;
            const QRect& g = asked.geometry;
            const uint32_t values[] = {uint32_t(g.x()), uint32_t(g.y()), uint32_t(g.width()),
                                       uint32_t(g.height())};
            const uint16_t mask =
                XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                (asked.sized ? XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT : 0);
            xcb_configure_window(c, xcb_window_t(window->winId()), mask, values);
            xcb_flush(c);
        });
        return false;
    }

private:
    const std::function<QRect(const QMargins&)> m_fit;
};
} // namespace

bool startSystemMoveResize(QWidget* window, QPoint globalPress, Qt::Edges edges,
                           Qt::MouseButton button) {
    xcb_connection_t* c = programXConnection();
    if (!c) return false;
    const xcb_atom_t moveResize = internAtom(c, "_NET_WM_MOVERESIZE");
    if (!windowManagerSupports(c, moveResize)) return false;
    // i3 resizes from the corner nearest the press, whatever edge it is asked for.
    if (edges && windowManagerName(c) == "i3") return false;
    if (underWlrootsWindowManager(c) && dragWithRawMotion(window, globalPress, edges, button))
        return true;
    // The other compositors (mutter, kwin) are XWayland's window manager too. They take the
    // request once they have caught up with the pointer: after a quick hand's release they
    // start no move at all, and a resize drops its last steps. The window follows the
    // pointer itself there; the compositor puts it where it asks.
    if (inWaylandSession() && !underWlrootsWindowManager(c)) return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = moveResize;
    message.data.data32[0] = uint32_t(globalPress.x());
    message.data.data32[1] = uint32_t(globalPress.y());
    message.data.data32[2] = moveResizeDirection(edges);
    message.data.data32[3] = button == Qt::MiddleButton  ? XCB_BUTTON_INDEX_2
                             : button == Qt::RightButton ? XCB_BUTTON_INDEX_3
                                                         : XCB_BUTTON_INDEX_1;
    message.data.data32[4] = 1; // from a normal application
    // The press's implicit grab would keep the pointer from the window manager.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_send_event(c, 0, rootWindow(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    return true;
}

bool underWlrootsWindowManager() {
    return underWlrootsWindowManager(programXConnection());
}

void mapNormally(QWidget* window) {
    xcb_connection_t* c = programXConnection();
    if (!c) return;
    const xcb_window_t id = xcb_window_t(window->winId());
    auto cookie = xcb_get_property(c, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    // WM_HINTS: flags, input, initial_state, ...; StateHint is flag 2, NormalState is 1.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 12) {
        auto* hints = static_cast<uint32_t*>(xcb_get_property_value(reply));
        hints[0] |= 2;
        hints[2] = 1;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                            uint32_t(xcb_get_property_value_length(reply) / 4), hints);
        xcb_flush(c);
    }
    free(reply);
}

void moveWindow(QWidget* window, QPoint topLeft) {
    // X11 positions are signed 16-bit values.
    const QPoint p(std::clamp(topLeft.x(), -32768, 32767), std::clamp(topLeft.y(), -32768, 32767));
    xcb_connection_t* c = programXConnection();
    if (!c || !window->isVisible()) {
        window->move(p);
        return;
    }
    if (placeThroughSway(window, p)) return;
    const uint32_t values[] = {uint32_t(p.x()), uint32_t(p.y())};
    xcb_configure_window(c, xcb_window_t(window->winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(c);
}

void skipTaskbar(QWidget* window) {
    xcb_connection_t* c = programXConnection();
    if (!c) return;
    // Qt merges its own states (above) with what it finds on the window when it maps it.
    appendMissingAtoms(c, xcb_window_t(window->winId()), "_NET_WM_STATE",
                       {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
}

void floatAtOwnGeometry(QWidget* window, std::function<QRect(const QMargins& frame)> fit) {
    if (programXConnection())
        window->installEventFilter(new FloatingWindow(window, std::move(fit)));
}

QPoint framePosition(QWidget* window) {
    // Qt puts no frame round a window XWayland gives it.
    if (const std::optional<QMargins> frame = swayFrameMargins(window))
        return window->geometry().topLeft() - QPoint(frame->left(), frame->top());
    return window->pos();
}

QMargins windowFrameMargins(QWidget* window) {
    if (const std::optional<QMargins> frame = swayFrameMargins(window)) return *frame;
    xcb_connection_t* c = programXConnection();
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
    xcb_send_event(c, 0, rootWindow(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    // The answer is the property, set by the window manager; Qt's reader takes the events,
    // so the property is polled.
    const QDeadlineTimer deadline(500);
    do {
        auto cookie = xcb_get_property(c, 0, id, extents, XCB_ATOM_CARDINAL, 0, 4);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
        const bool answered = reply && reply->format == 32 && reply->value_len == 4;
        QMargins margins;
        if (answered) {
            // left, right, top, bottom
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            margins = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
        }
        free(reply);
        if (answered) return margins;
        QThread::msleep(5);
    } while (!deadline.hasExpired());
    return {};
}

void takeFocusBack(QWidget& window) {
    // Under sway the focus taken back cost the picture the clipboard (Qt could no longer
    // set the X selection's owner); sway needs none of it.
    if (!inWaylandSession() || underWlrootsWindowManager() || !window.isVisible() ||
        window.isActiveWindow())
        return;
    window.activateWindow();
    const QDeadlineTimer deadline(1000);
    while (!window.isActiveWindow() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

} // namespace orv
