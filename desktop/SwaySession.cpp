#include "desktop/SwaySession.h"

#include "clipboard/ClipboardKeeper.h"
#include "desktop/WindowRegion.h"
#include "wayland/Sway.h"
#include "wayland/XWaylandDrag.h"
#include "x11/Xcb.h"

#include <QMargins>
#include <QWidget>
#include <optional>

namespace orv {

void SwaySession::placeShown(QWidget* window, const std::function<QRect(const QMargins&)>& fit) {
    // sway frames the window once it has it; then it goes where an X window manager would
    // have put it, from the place Qt asked for when it mapped the window.
    const auto placeInSwayFrame = [fit, window](const QMargins& frame) -> std::optional<QRect> {
        if (fit) return fit(frame).marginsAdded(frame);
        const AskedGeometry asked = askedGeometry(window);
        if (!asked.positioned) return std::nullopt;
        const QPoint corner = asked.geometry.topLeft();
        return QRect(asked.clientPosition ? corner - QPoint(frame.left(), frame.top()) : corner,
                     QSize());
    };
    if (!placeShownThroughSway(window, placeInSwayFrame))
        return X11Session::placeShown(window, fit);
    selectRawMotion();
}

bool SwaySession::startSystemMoveResize(QWidget* window, QPoint globalPress, Qt::Edges edges,
                                        Qt::MouseButton button) {
    // sway starts its own move from wherever the pointer is when the request reaches it,
    // not from the press: the raw-motion drag goes from the press itself.
    if (!offersMoveResize()) return false;
    if (!dragWithRawMotion(window, globalPress, edges, button))
        sendMoveResize(window, globalPress, edges, button);
    return true;
}

bool SwaySession::ownMovesFollowPointer() const {
    // A window's own moves overshoot on XWayland (dragWithRawMotion).
    return false;
}

void SwaySession::moveWindow(QWidget* window, QPoint topLeft) {
    // sway centres a floating XWayland window at every configure request.
    if (programXConnection() && window->isVisible() &&
        placeThroughSway(window, clampedPosition(topLeft)))
        return;
    X11Session::moveWindow(window, topLeft);
}

QMargins SwaySession::windowFrameMargins(QWidget* window) {
    // sway does not answer _NET_REQUEST_FRAME_EXTENTS.
    if (const std::optional<QMargins> frame = swayFrameMargins(window)) return *frame;
    return X11Session::windowFrameMargins(window);
}

QPoint SwaySession::framePosition(QWidget* window) {
    // Qt puts no frame round a window XWayland gives it.
    if (const std::optional<QMargins> frame = swayFrameMargins(window))
        return window->geometry().topLeft() - QPoint(frame->left(), frame->top());
    return X11Session::framePosition(window);
}

void SwaySession::seeThroughWhereShapesAreIgnored(QWidget* window) {
    seeThroughByAlpha(window);
}

void SwaySession::putOnClipboard(const QImage& picture, ImageWriter png,
                                 const std::function<void()>& showWindows) {
    putOnClipboardThroughBridge(picture, png, showWindows);
}

void SwaySession::keepClipboardAfterExit() {
    orv::keepClipboardAfterExit(false);
}

void SwaySession::hideForCapture(QWidget& window) {
    hideForAWhile(window, 100);
}

void SwaySession::takeFocusBack(QWidget&) {
    // Taken back, it cost the picture the clipboard (see above).
}

} // namespace orv
