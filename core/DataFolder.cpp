/*
 * Looks for the named folder beside the program first, then falls back to a build-time relative
 * path without checking that it exists.
 */
#include "core/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orv {

QString dataFolder(const QString& name) {
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString beside = programFolder + '/' + name;
    if (QFileInfo(beside).isDir()) return beside;
    return QDir::cleanPath(programFolder + QStringLiteral("/" ORV_DATA_FROM_GUI "/") + name);
}

} // namespace orv
