#pragma once

#include <QString>

namespace platform {

// A file of the program's own settings folder: $XDG_CONFIG_HOME/Quenmark/<name>, with
// ~/.config standing in for an unset or relative $XDG_CONFIG_HOME.
QString ConfigFilePath(const QString& name);

} // namespace platform
