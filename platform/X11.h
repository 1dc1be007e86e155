#pragma once

#include <QString>

#include <Qt>

class QMargins;
class QPoint;
class QWidget;

namespace platform {

// Checks that an X display can be reached before Qt is started, so that a missing
// display ends the program with one clear line instead of Qt's abort. On failure
// `tried` names what was tried.
bool CanConnectToDisplay(QString& tried);

// Keeps a top-level window out of the task bar and the pager. Call after the native
// window exists and before it is first shown; the window manager reads it at map time.
void SkipTaskbar(QWidget* window);

// Hands a move (no edges) or a resize of a top-level window to the window manager, as
// from a left press at `globalPress`. Qt's own start sends the latest pointer position
// instead, so a pointer already moving when the press is handled would lose its grip
// point. Returns false where the window manager offers no such move.
bool StartSystemMoveResize(QWidget* window, QPoint globalPress, Qt::Edges edges = {});

// The window manager's frame around a top-level window's client area, asked for before
// the window is first shown (_NET_REQUEST_FRAME_EXTENTS). Where no window manager answers,
// what Qt knows of it, which may be nothing.
QMargins WindowFrameMargins(QWidget* window);

} // namespace platform
