#pragma once

#include <QString>

class QWidget;

namespace platform {

// Checks that an X display can be reached before Qt is started, so that a missing
// display ends the program with one clear line instead of Qt's abort. On failure
// `tried` names what was tried.
bool CanConnectToDisplay(QString& tried);

// Keeps a top-level window out of the task bar and the pager. Call after the native
// window exists and before it is first shown; the window manager reads it at map time.
void SkipTaskbar(QWidget* window);

} // namespace platform
