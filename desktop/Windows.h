#pragma once

#include <QString>

#include <Qt>
#include <functional>

class QMargins;
class QPoint;
class QRect;
class QWidget;

namespace orv {

// Checks that an X display can be reached before Qt is started, so that a missing
// display ends the program with one clear line instead of Qt's abort. On failure
// `tried` names what was tried.
bool canConnectToDisplay(QString& tried);

// Marks a top-level window to be mapped normal, not iconic. Qt marks it iconic when it
// minimizes it and keeps the mark when the window manager restores it, so that every
// later show would map it minimized again.
void mapNormally(QWidget* window);

// Keeps a top-level window out of the task bar and the pager. Call after the native
// window exists and before it is first shown; the window manager reads it at map time.
void skipTaskbar(QWidget* window);

// Lets a top-level window float at its own place and size under tiling window managers
// (i3, and sway for XWayland windows), which tile normal windows, each time it is shown.
// sway frames a window only once it is mapped: there `fit`, where given, is asked again
// then for the window's client rectangle in sway's frame (a window without it keeps the
// place it asked for, as an X window manager keeps it). Call once, from the window's
// constructor.
void floatAtOwnGeometry(QWidget* window, std::function<QRect(const QMargins& frame)> fit = {});

// Hands a move (no edges) or a resize of a top-level window to the window manager, as
// from a press of `button` at `globalPress`; the window manager ends it when that button
// is released. Qt's own start sends the latest pointer position and the left button
// instead, so a pointer already moving when the press is handled would lose its grip
// point. Returns false where the window manager offers no such move, or lags the pointer
// as the compositors of Wayland sessions other than wlroots' do.
bool startSystemMoveResize(QWidget* window, QPoint globalPress, Qt::Edges edges = {},
                           Qt::MouseButton button = Qt::LeftButton);

// Whether the program's windows are under wlroots' window manager for XWayland (Xcb.h).
bool underWlrootsWindowManager();

// Asks for a top-level window's top-left corner at `topLeft`. Where the window is on the
// screen the request goes out even if Qt believes it is there already, and Qt's idea of
// the position is left to follow what the window manager reports: Qt would otherwise
// keep a requested place the window manager limited, and skip a request that matches a
// report it had not yet caught up with. Coordinates are clamped to the window system's
// range, which would otherwise wrap them round.
void moveWindow(QWidget* window, QPoint topLeft);

// The window manager's frame around a top-level window's client area, asked for before
// the window is first shown (_NET_REQUEST_FRAME_EXTENTS); under sway, which does not
// answer that, the frame it puts round such a window (swayFrameMargins). Where no window
// manager answers, what Qt knows of it, which may be nothing.
QMargins windowFrameMargins(QWidget* window);

// A top-level window's outer top-left corner, its window manager's frame included: Qt's
// pos(), but for sway's frame, which Qt does not see.
QPoint framePosition(QWidget* window);

// kwin hands an X client's clipboard to Wayland clients only while one of XWayland's
// windows has the focus, which none of the program's has once a capture has hidden them
// all (in full-screen mode). In a Wayland session other than wlroots' this asks the focus
// for `window`, shown again, and waits a moment until it has it, so that what goes on the
// clipboard next reaches Wayland clients.
void takeFocusBack(QWidget& window);

} // namespace orv
