#include "desktop/XWaylandSession.h"

#include "desktop/WindowRegion.h"
#include "x11/ServerTime.h"
#include "x11/Xcb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMargins>
#include <QWidget>
#include <xcb/xcb.h>

namespace orv {

XWaylandSession::XWaylandSession(const QByteArray& windowManager)
    // GNOME Shell has mutter attach every modal dialog to its owner: it stands centred on
    // the remote control's top, and stays there whatever place it asks for.
    : m_attachesModalDialogs(windowManager == "GNOME Shell" || windowManager == "Mutter") {}

void XWaylandSession::placeShown(QWidget* window,
                                 const std::function<QRect(const QMargins&)>& fit) {
    // Fitted here instead: the window's own request, which the base asks for again, was
    // fitted before the frame was known.
    if (!fit) X11Session::placeShown(window, fit);
    xcb_connection_t* c = programXConnection();
    const xcb_window_t id = xcb_window_t(window->winId());
    const bool attached = m_attachesModalDialogs && window->windowModality() != Qt::NonModal;
    if (attached) {
        // The modal state is Qt's, written as it maps the window: mutter reads it then and
        // attaches the dialog. Withdrawn, it leaves an ordinary dialog (Qt keeps it modal
        // all the same), which goes where it asks; the window manager placed it before.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = internAtom(c, "_NET_WM_STATE");
        message.data.data32[0] = 0; // remove
        message.data.data32[1] = internAtom(c, "_NET_WM_STATE_MODAL");
        message.data.data32[3] = 1; // from a normal application
        xcb_send_event(c, 0, rootWindow(c),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
    const AskedGeometry asked = askedGeometry(window);
    if (fit) {
        // kwin tells a window's frame only once it has framed it, after mapping (it answers
        // no request for it, and Qt's idea of it is not ready yet): the window was fitted
        // without one, and the property is waited for a moment.
        const QMargins frame = frameExtents(c, id, 300);
        const QRect client = fit(frame);
        // With north-west gravity the place asked for is the frame's.
        const QPoint corner = clampedPosition(
            asked.clientPosition ? client.topLeft()
                                 : client.topLeft() - QPoint(frame.left(), frame.top()));
        const uint32_t place[] = {uint32_t(corner.x()), uint32_t(corner.y()),
                                  uint32_t(client.width()), uint32_t(client.height())};
        xcb_configure_window(c, id,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             place);
    } else if (attached && asked.positioned) {
        const uint32_t place[] = {uint32_t(asked.geometry.x()), uint32_t(asked.geometry.y())};
        xcb_configure_window(c, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    }
    xcb_flush(c);
}

void XWaylandSession::standWhereAsked(QWidget* dialog) {
    if (m_attachesModalDialogs) floatAtOwnGeometry(dialog);
}

bool XWaylandSession::startSystemMoveResize(QWidget*, QPoint, Qt::Edges, Qt::MouseButton) {
    // These compositors take the request once they have caught up with the pointer: after
    // a quick hand's release they start no move at all, and a resize drops its last steps.
    // The window follows the pointer itself here; the compositor puts it where it asks.
    return false;
}

void XWaylandSession::seeThroughWhereShapesAreIgnored(QWidget* window) {
    seeThroughByAlpha(window);
}

void XWaylandSession::takeFocusBack(QWidget& window) {
    // kwin hands an X client's clipboard to Wayland clients only while one of XWayland's
    // windows has the focus, which none of the program's has once a capture has hid them
    // all (in full-screen mode). So the focus is asked for and awaited a moment, so that
    // what goes on the clipboard next reaches Wayland clients.
    if (!window.isVisible() || window.isActiveWindow()) return;
    window.activateWindow();
    const QDeadlineTimer deadline(1000);
    while (!window.isActiveWindow() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    // While no X window has the focus kwin leaves the X clipboard unowned; as one gets it,
    // kwin takes the clipboard for the Wayland clients' selection, stamped with the
    // server's time of then. An owner set before that claim is overridden by it, and one
    // set after it with the older time of Qt's last event is refused ("Cannot set X11
    // selection owner"): the paste gave the old content. So the claim is awaited a moment
    // (there is none where the Wayland clipboard is empty), and Qt's time brought up to
    // the server's.
    waitForSelectionOwner("CLIPBOARD", 300);
    bringQtTimeUpToDate(uint32_t(window.winId()));
}

void XWaylandSession::hideForCapture(QWidget& window) {
    hideForAWhile(window, 100);
}

} // namespace orv
