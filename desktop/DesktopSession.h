#pragma once

#include "clipboard/ClipboardPicture.h"

#include <QPoint>
#include <Qt>
#include <functional>
#include <memory>

class QMargins;
class QRect;
class QRegion;
class QWidget;

namespace orv {

// What differs between the desktops the program's windows run on: how a window is placed,
// moved, resized and framed, how it is made see-through and how it gets the focus back.
// One is chosen for the desktop at start-up (chooseDesktopSession) and handed to every
// window and feature through the services.
class DesktopSession {
public:
    virtual ~DesktopSession() = default;

    // Lets a top-level window float at its own place and size under tiling window managers,
    // which tile normal windows, each time it is shown. Where the window manager frames a
    // window only once it is mapped, `fit`, where given, is asked again then for the
    // window's client rectangle in that frame (a window without it keeps the place it asked
    // for). Call once, from the window's constructor.
    virtual void floatAtOwnGeometry(QWidget* window,
                                    std::function<QRect(const QMargins& frame)> fit = {}) = 0;

    // Lets a dialog that floats nowhere else (a message box) stand where it asks, not where
    // the window manager ties a modal dialog to its owner. Call before it is shown.
    virtual void standWhereAsked(QWidget* dialog) = 0;

    // Hands a move (no edges) or a resize of a top-level window to the window manager, as
    // from a press of `button` at `globalPress`, until that button is released. Returns
    // false where the desktop offers no such move, or one that lags the pointer: the
    // window then follows the pointer itself.
    virtual bool startSystemMoveResize(QWidget* window, QPoint globalPress, Qt::Edges edges = {},
                                       Qt::MouseButton button = Qt::LeftButton) = 0;

    // Whether a window may follow the pointer by its own moves without overshooting it.
    virtual bool ownMovesFollowPointer() const = 0;

    // Asks for a top-level window's top-left corner at `topLeft`. Where the window is on
    // the screen the request goes out even if Qt believes it is there already, and Qt's
    // idea of the position is left to follow what the window manager reports. Coordinates
    // are clamped to the window system's range.
    virtual void moveWindow(QWidget* window, QPoint topLeft) = 0;

    // Asks for a top-level window's client rectangle, in one request: a resize from the
    // left or top edge keeps the opposite edge where it was.
    virtual void setWindowGeometry(QWidget* window, const QRect& geometry) = 0;

    // The window manager's frame around a top-level window's client area, asked for before
    // the window is first shown; where nothing says, what Qt knows of it, which may be
    // nothing.
    virtual QMargins windowFrameMargins(QWidget* window) = 0;

    // A top-level window's outer top-left corner, its window manager's frame included.
    virtual QPoint framePosition(QWidget* window) = 0;

    // Marks a top-level window to be mapped normal, not iconic, as it is shown again after
    // it was minimized and restored.
    virtual void mapNormally(QWidget* window) = 0;

    // Keeps a top-level window out of the task bar and the pager. Call after the native
    // window exists and before it is first shown.
    virtual void skipTaskbar(QWidget* window) = 0;

    // Makes a top-level window see-through where its region leaves it open, where the
    // compositor ignores the window's shape. Call from the constructor, before the native
    // window exists.
    virtual void seeThroughWhereShapesAreIgnored(QWidget* window) = 0;

    // Gives a top-level window its region: outside it the window shows and takes no input.
    virtual void setWindowRegion(QWidget* window, const QRegion& region) = 0;

    // Gives the focus back to `window`, shown again after a capture hid the program's
    // windows, where the desktop needs that for what goes on the clipboard next.
    virtual void takeFocusBack(QWidget& window) = 0;

    // Hides a window so that a capture cannot see it: returns once the window is off the
    // screen and what it covered has been drawn again.
    virtual void hideForCapture(QWidget& window) = 0;

    // Puts a capture on the clipboard and calls `showWindows` to bring the program's hidden
    // windows back, in the order the desktop's clipboard needs.
    virtual void putOnClipboard(const QImage& picture, ImageWriter png,
                                const std::function<void()>& showWindows) = 0;

    // Keeps a capture on the clipboard pasteable after the program ends (a clipboard
    // manager or the keeper takes it). Call as the program ends.
    virtual void keepClipboardAfterExit() = 0;
};

// The session of the desktop the program runs on, from the session type and the name of
// the window manager.
std::unique_ptr<DesktopSession> chooseDesktopSession();

} // namespace orv
