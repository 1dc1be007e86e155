#pragma once

#include <QString>

namespace orv {

// Checks that an X display can be reached before Qt is started, so that a missing
// display ends the program with one clear line instead of Qt's abort. On failure
// `tried` names what was tried.
bool canConnectToDisplay(QString& tried);

} // namespace orv
