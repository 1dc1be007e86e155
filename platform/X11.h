#pragma once

#include <QString>

#include <Qt>

class QPoint;
class QWidget;

namespace platform {

// Checks that an X display can be reached before Qt is started, so that a missing
// display ends the program with one clear line instead of Qt's abort. On failure
// `tried` names what was tried.
bool CanConnectToDisplay(QString& tried);

// Marks a top-level window to be mapped normal, not iconic. Qt marks it iconic when it
// minimizes it and keeps the mark when the window manager restores it, so that every
// later show would map it minimized again.
void MapNormally(QWidget* window);

// Keeps a top-level window out of the task bar and the pager. Call after the native
// window exists and before it is first shown; the window manager reads it at map time.
void SkipTaskbar(QWidget* window);

// Hands a move (no edges) or a resize of a top-level window to the window manager, as
// from a left press at `globalPress`. Qt's own start sends the latest pointer position
// instead, so a pointer already moving when the press is handled would lose its grip
// point. Returns false where the window manager offers no such move.
bool StartSystemMoveResize(QWidget* window, QPoint globalPress, Qt::Edges edges = {});

} // namespace platform
