#include "desktop/X11Session.h"

#include "clipboard/ClipboardKeeper.h"
#include "desktop/WindowRegion.h"
#include "x11/RepaintWatch.h"
#include "x11/Xcb.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMargins>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <vector>
#include <xcb/xcb.h>

namespace orv {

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

// Rewrites a window's atom-list property, in one read, so that `first` (where given) leads
// it and each of `ensured` is in it; the rest keep their order.
void arrangeAtoms(xcb_connection_t* c, xcb_window_t window, const char* property, const char* first,
                  std::initializer_list<const char*> ensured) {
    const xcb_atom_t list = internAtom(c, property);
    auto cookie = xcb_get_property(c, 0, window, list, XCB_ATOM_ATOM, 0, 64);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    const auto* present =
        reply ? static_cast<const xcb_atom_t*>(xcb_get_property_value(reply)) : nullptr;
    const std::vector<xcb_atom_t> before(
        present, present + (reply ? xcb_get_property_value_length(reply) / 4 : 0));
    free(reply);
    const xcb_atom_t lead = first ? internAtom(c, first) : xcb_atom_t(XCB_ATOM_NONE);
    std::vector<xcb_atom_t> atoms;
    if (lead != XCB_ATOM_NONE) atoms.push_back(lead);
    for (const xcb_atom_t atom : before)
        if (atom != lead) atoms.push_back(atom);
    for (const char* name : ensured)
        if (const xcb_atom_t atom = internAtom(c, name);
            std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
            atoms.push_back(atom);
    if (atoms == before) return;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, list, XCB_ATOM_ATOM, 32,
                        uint32_t(atoms.size()), atoms.data());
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

using FloatingHints = X11Session::FloatingHints;

// Some window managers read only the first window type they know (dwm only the first of
// all); a compositor may draw a shadow round every window that does not say it draws its
// own frame.
FloatingHints floatingHintsFor(const QByteArray& windowManager) {
    // bspwm and dwm tile all but dialogs and fixed-size windows; herbstluftwm's and fvwm's
    // default rules frame every managed window (and herbstluftwm's loses its shape) but leave
    // notifications alone, and herbstluftwm floats only what is first a dialog or utility; mutter
    // fades a normal or dialog window out when it hides, and the fading one would show in the
    // capture that hid it, and it ends a move only when the left button comes up.
    static const struct {
        const char* name;
        FloatingHints hints;
    } table[] = {
        {"bspwm", {"_NET_WM_WINDOW_TYPE_DIALOG"}},
        {"dwm", {"_NET_WM_WINDOW_TYPE_DIALOG"}},
        {"herbstluftwm",
         {"_NET_WM_WINDOW_TYPE_NOTIFICATION", "_NET_WM_WINDOW_TYPE_DIALOG", false, true}},
        {"FVWM", {"_NET_WM_WINDOW_TYPE_NOTIFICATION", nullptr, false, true}},
        {"Mutter", {"_NET_WM_WINDOW_TYPE_UTILITY", nullptr, true, false, true}},
    };
    for (const auto& entry : table)
        if (windowManager == entry.name) return entry.hints;
    return {};
}

// A window's ICCCM state as its window manager last set it (0, withdrawn, where none did).
constexpr uint32_t NormalState = 1;
uint32_t wmState(xcb_connection_t* c, xcb_window_t window) {
    const xcb_atom_t state = internAtom(c, "WM_STATE");
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, state, state, 0, 1), nullptr);
    const uint32_t value = reply && xcb_get_property_value_length(reply) == 4
                               ? *static_cast<const uint32_t*>(xcb_get_property_value(reply))
                               : 0;
    free(reply);
    return value;
}

// Marks a floating window for the window manager and places it each time it is mapped.
// Where the window manager gives the window an X border all the same (bspwm, dwm), the
// window stays at the place asked for: an undecorated one's client area, which the rulers
// count from and the capture takes, a decorated one's frame.
class FloatingWindow : public QObject, public QAbstractNativeEventFilter {
public:
    FloatingWindow(QWidget* window, FloatingHints hints, std::function<void(QWidget*)> placeShown)
        : QObject(window), m_hints(hints), m_placeShown(std::move(placeShown)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FloatingWindow() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_configure_notify_event_t*>(message);
        auto* window = static_cast<QWidget*>(parent());
        if (!window->testAttribute(Qt::WA_WState_Created)) return false;
        const xcb_window_t id = xcb_window_t(window->winId());
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && m_placePending &&
            reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == id) {
            m_placePending = false;
            m_placeShown(window);
            return false;
        }
        if ((event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY || event->window != id)
            return false;
        if (event->response_type & 0x80) {
            correctReport(*event);
            return false;
        }
        if (event->border_width == m_border) return false;
        // Some move the window out by the border themselves (bspwm), others leave its
        // corner where it was (dwm).
        m_border = event->border_width;
        const int inset = X11Session::askedGeometry(window).clientPosition ? m_border : 0;
        const QPoint corner = m_askedPlace - QPoint(inset, inset);
        if (QPoint(event->x, event->y) == corner) return false;
        xcb_connection_t* c = programXConnection();
        const uint32_t values[] = {uint32_t(corner.x()), uint32_t(corner.y())};
        xcb_configure_window(c, event->window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        xcb_flush(c);
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* window = static_cast<QWidget*>(watched);
        xcb_connection_t* c = programXConnection();
        const xcb_window_t id = xcb_window_t(window->winId());
        // Tiling window managers float a window whose types include a utility window's;
        // the others take the first type they know, which stays Qt's own but where the
        // window manager needs another.
        const bool undecorated = window->windowFlags() & Qt::FramelessWindowHint;
        arrangeAtoms(c, id, "_NET_WM_WINDOW_TYPE",
                     undecorated ? m_hints.firstType : m_hints.decoratedFirstType,
                     {"_NET_WM_WINDOW_TYPE_UTILITY"});
        if (undecorated && m_hints.ownFrameExtents) {
            const uint32_t none[4] = {0, 0, 0, 0};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, internAtom(c, "_GTK_FRAME_EXTENTS"),
                                XCB_ATOM_CARDINAL, 32, 4, none);
            xcb_flush(c);
        }
        // The window manager has the window, and has given it a border where it does, once
        // it is mapped.
        m_placePending = true;
        m_askedPlace = window->geometry().topLeft();
        return false;
    }

private:
    // Qt takes the place in a window manager's report (a synthetic ConfigureNotify) at its
    // word, and dwm's is its border's corner. The true one goes to the window as a report
    // of its own, which Qt believes too.
    static void correctReport(const xcb_configure_notify_event_t& report) {
        xcb_connection_t* c = programXConnection();
        auto cookie = xcb_translate_coordinates(c, report.window, rootWindow(c), 0, 0);
        xcb_translate_coordinates_reply_t* reply =
            xcb_translate_coordinates_reply(c, cookie, nullptr);
        if (reply && (reply->dst_x != report.x || reply->dst_y != report.y)) {
            xcb_configure_notify_event_t truth = report;
            truth.x = reply->dst_x;
            truth.y = reply->dst_y;
            xcb_send_event(c, 0, report.window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&truth));
            xcb_flush(c);
        }
        free(reply);
    }

    const FloatingHints m_hints;
    const std::function<void(QWidget*)> m_placeShown;
    int m_border = 0;
    bool m_placePending = false;
    QPoint m_askedPlace; // where the window was when it was last shown
};
// How far the place a window asked for stands inside the corner X places: the X border a
// window manager gave it, where the place was the client area's (an undecorated window's,
// or one placed by its geometry); otherwise it was the frame's, which the border is part of.
int clientInset(xcb_connection_t* c, const QWidget* window) {
    xcb_get_geometry_reply_t* reply =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(window->winId())), nullptr);
    const int width = reply ? reply->border_width : 0;
    free(reply);
    return width && X11Session::askedGeometry(window).clientPosition ? width : 0;
}
} // namespace

X11Session::X11Session(const QByteArray& windowManager)
    : m_hints(floatingHintsFor(windowManager)) {}

X11Session::AskedGeometry X11Session::askedGeometry(const QWidget* window) {
    enum { UserPosition = 1, UserSize = 2, ProgramPosition = 4, ProgramSize = 8, Gravity = 512 };
    xcb_connection_t* c = programXConnection();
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

void X11Session::floatAtOwnGeometry(QWidget* window,
                                    std::function<QRect(const QMargins& frame)> fit) {
    if (!programXConnection()) return;
    window->installEventFilter(new FloatingWindow(
        window, m_hints, [this, fit = std::move(fit)](QWidget* shown) { placeShown(shown, fit); }));
}

void X11Session::placeShown(QWidget* window, const std::function<QRect(const QMargins&)>&) {
    // i3 puts a new floating window's outer frame (with its own title bar and border, even
    // where it then drops them) at the place asked for, and centres one asked for at 0, 0;
    // but it puts the client area where a floating window's request says. So once the
    // window is mapped, ask again where the place asked for was the client area's. An undecorated
    // window asks for no border then, as awesome borders every window: a border moves the client
    // area off the place the rulers and the capture count from (and runs round the shape, into the
    // hole).
    QTimer::singleShot(0, window, [window] {
        if (!window->isVisible()) return;
        xcb_connection_t* c = programXConnection();
        const xcb_window_t id = xcb_window_t(window->winId());
        const AskedGeometry asked = askedGeometry(window);
        if (window->windowFlags() & Qt::FramelessWindowHint) {
            const uint32_t noBorder = 0;
            xcb_configure_window(c, id, XCB_CONFIG_WINDOW_BORDER_WIDTH, &noBorder);
        }
        if (asked.positioned && asked.clientPosition) {
            const QRect& g = asked.geometry;
            const int border = clientInset(c, window);
            const uint32_t values[] = {uint32_t(g.x() - border), uint32_t(g.y() - border),
                                       uint32_t(g.width()), uint32_t(g.height())};
            const uint16_t mask =
                XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                (asked.sized ? XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT : 0);
            xcb_configure_window(c, id, mask, values);
        }
        xcb_flush(c);
    });
}

void X11Session::standWhereAsked(QWidget*) {
    // X window managers put a dialog where it asks.
}

bool X11Session::offersMoveResize() {
    xcb_connection_t* c = programXConnection();
    return c && windowManagerSupports(c, internAtom(c, "_NET_WM_MOVERESIZE"));
}

void X11Session::sendMoveResize(QWidget* window, QPoint globalPress, Qt::Edges edges,
                                Qt::MouseButton button) {
    xcb_connection_t* c = programXConnection();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = internAtom(c, "_NET_WM_MOVERESIZE");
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
}

bool X11Session::startSystemMoveResize(QWidget* window, QPoint globalPress, Qt::Edges edges,
                                       Qt::MouseButton button) {
    // Qt's own start sends the latest pointer position and the left button instead, so a
    // pointer already moving when the press is handled would lose its grip point.
    if (m_hints.unmanaged || (m_hints.leftButtonMovesOnly && button != Qt::LeftButton) ||
        !offersMoveResize())
        return false;
    sendMoveResize(window, globalPress, edges, button);
    return true;
}

bool X11Session::ownMovesFollowPointer() const {
    return true;
}

QPoint X11Session::clampedPosition(QPoint p) {
    return QPoint(std::clamp(p.x(), -32768, 32767), std::clamp(p.y(), -32768, 32767));
}

void X11Session::moveWindow(QWidget* window, QPoint topLeft) {
    // Qt would otherwise keep a requested place the window manager limited, and skip a
    // request that matches a report it had not yet caught up with.
    const QPoint p = clampedPosition(topLeft);
    xcb_connection_t* c = programXConnection();
    if (!c || !window->isVisible()) {
        // An undecorated window asks for its client area's place (Qt writes static gravity
        // for a geometry): a window manager that frames it all the same (fvwm) then puts
        // the frame round that place, not at it.
        if (window->windowFlags() & Qt::FramelessWindowHint)
            window->setGeometry(QRect(p, window->size()));
        else
            window->move(p);
        return;
    }
    const xcb_window_t id = xcb_window_t(window->winId());
    const int border = clientInset(c, window);
    const uint32_t values[] = {uint32_t(p.x() - border), uint32_t(p.y() - border)};
    xcb_configure_window(c, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(c);
}

void X11Session::setWindowGeometry(QWidget* window, const QRect& geometry) {
    xcb_connection_t* c = programXConnection();
    const int border = c && window->isVisible() ? clientInset(c, window) : 0;
    if (border == 0) {
        window->setGeometry(geometry);
        return;
    }
    // Qt would put the border's corner where the client area is to be.
    const QPoint p = clampedPosition(geometry.topLeft() - QPoint(border, border));
    const uint32_t values[] = {uint32_t(p.x()), uint32_t(p.y()), uint32_t(geometry.width()),
                               uint32_t(geometry.height())};
    xcb_configure_window(c, xcb_window_t(window->winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(c);
}

QMargins X11Session::windowFrameMargins(QWidget* window) {
    xcb_connection_t* c = programXConnection();
    const xcb_atom_t request = c ? internAtom(c, "_NET_REQUEST_FRAME_EXTENTS") : 0;
    if (!c || !windowManagerSupports(c, request))
        return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    const xcb_window_t id = xcb_window_t(window->winId());
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(c, 0, rootWindow(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    // The answer is the property, set by the window manager.
    return frameExtents(c, id, 500);
}

QMargins X11Session::frameExtents(xcb_connection_t* c, xcb_window_t window, int waitMs) {
    // Qt's reader takes the events, so the property is polled.
    const xcb_atom_t extents = internAtom(c, "_NET_FRAME_EXTENTS");
    const QDeadlineTimer deadline(waitMs);
    do {
        auto cookie = xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
        const bool said = reply && reply->format == 32 && reply->value_len == 4;
        QMargins frame;
        if (said) {
            // left, right, top, bottom
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            frame = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
        }
        free(reply);
        if (said) return frame;
        QThread::msleep(5);
    } while (!deadline.hasExpired());
    return {};
}

QPoint X11Session::framePosition(QWidget* window) {
    return window->pos();
}

void X11Session::mapNormally(QWidget* window) {
    // Qt marks a window iconic when it minimizes it and keeps the mark when the window
    // manager restores it, so that every later show would map it minimized again.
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

void X11Session::skipTaskbar(QWidget* window) {
    xcb_connection_t* c = programXConnection();
    if (!c) return;
    // Qt merges its own states (above) with what it finds on the window when it maps it;
    // the window manager reads them at map time.
    arrangeAtoms(c, xcb_window_t(window->winId()), "_NET_WM_STATE", nullptr,
                 {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
}

void X11Session::seeThroughWhereShapesAreIgnored(QWidget*) {
    // The X shape alone opens the window.
}

void X11Session::setWindowRegion(QWidget* window, const QRegion& region) {
    applyWindowRegion(window, region);
}

void X11Session::takeFocusBack(QWidget& window) {
    // The clipboard reaches the other programs without it, but the keyboard's user needs
    // it: not every window manager gives the focus back to a window mapped again.
    if (window.isVisible() && !window.isActiveWindow()) window.activateWindow();
}

void X11Session::putOnClipboard(const QImage& picture, ImageWriter png,
                                const std::function<void()>& showWindows) {
    orv::putOnClipboard(picture, png, showWindows);
}

void X11Session::keepClipboardAfterExit() {
    orv::keepClipboardAfterExit();
}

void X11Session::hideForCapture(QWidget& window) {
    xcb_connection_t* c = programXConnection();
    if (!c || !window.isVisible()) return window.hide();
    const xcb_window_t id = xcb_window_t(window.winId());
    const bool managed = wmState(c, id) == NormalState;
    RepaintWatch watch(window.frameGeometry());
    window.hide();
    xcb_flush(c);
    // A window manager that framed the window unmaps its frame once it has seen the window
    // go, a moment later (awesome): until then the frame may show what the window showed.
    // It marks the window withdrawn as it does.
    const QDeadlineTimer withdrawn(100);
    while (managed && wmState(c, id) == NormalState && !withdrawn.hasExpired())
        QThread::msleep(1);
    // The programs beneath draw on their expose events within milliseconds. Under a
    // compositor the server paints the desktop's background at once, and the compositor's
    // frame without the window comes a frame's time later (mutter's fade out after it).
    const xcb_atom_t compositor = internAtom(c, "_NET_WM_CM_S0");
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, compositor), nullptr);
    const bool composited = owner && owner->owner != XCB_NONE;
    free(owner);
    watch.waitUntilDrawn(composited ? 60 : 15, 250);
}

void X11Session::hideForAWhile(QWidget& window, int ms) {
    window.hide();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace orv
