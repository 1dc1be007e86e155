#pragma once

#include <QString>

namespace orv {

// The folder `name` of the program's data (help, translations): beside the windows'
// program in a build folder, else where the installed tree keeps it relative to that
// program, so the tree can be moved as a whole (a package installs it under /usr).
QString dataFolder(const QString& name);

} // namespace orv
