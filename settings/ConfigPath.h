#pragma once

#include <QString>

namespace orv {

// A file of the program's own settings folder: $XDG_CONFIG_HOME/Quenmark/<name>, with
// ~/.config standing in for an unset or relative $XDG_CONFIG_HOME.
QString configFilePath(const QString& name);

} // namespace orv
