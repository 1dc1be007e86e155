#include "desktop/XWaylandSession.h"

#include "desktop/WindowRegion.h"
#include "x11/ServerTime.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QWidget>

namespace orv {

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
