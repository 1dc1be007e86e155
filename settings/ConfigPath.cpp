#include "settings/ConfigPath.h"

#include <QDir>

namespace platform {

QString ConfigFilePath(const QString& name) {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + "/.config";
    return base + QStringLiteral("/Quenmark/") + name;
}

} // namespace platform
