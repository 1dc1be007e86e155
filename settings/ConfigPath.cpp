/*
 * Builds the path as text only: the folder may not exist yet, and IniFile::writeString creates it.
 */
#include "settings/ConfigPath.h"

#include <QDir>

namespace orv {

QString configFilePath(const QString& name) {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + "/.config";
    return base + QStringLiteral("/Quenmark/") + name;
}

} // namespace orv
