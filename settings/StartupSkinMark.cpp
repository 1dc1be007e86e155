/*
 * Keeps the skin's path in a file from constructor to destructor, so a constructor that finds the
 * same path already there refuses the load.
 */
#include "settings/StartupSkinMark.h"

#include "core/Exception.h"
#include "settings/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orv {

QString startupSkinMarkPath() {
    return QFileInfo(registryFilePath()).dir().filePath(QStringLiteral("orv.skin-loading"));
}

StartupSkinMark::StartupSkinMark(const QString& skin) {
    QFile mark(startupSkinMarkPath());
    // The throw leaves the mark in place, as no destructor runs for an unfinished object, so later
    // starts refuse too.
    if (mark.open(QIODevice::ReadOnly) && mark.readAll() == skin.toUtf8())
        throw Exception(
            QCoreApplication::translate("orv::Settings", "Loading the skin ended the last start"));
    // A QFile still open for reading would refuse the second open.
    mark.close();
    // A mark that cannot be written leaves this one start unguarded, nothing worse.
    if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate)) mark.write(skin.toUtf8());
}

StartupSkinMark::~StartupSkinMark() {
    forgetStartupSkinMark();
}

void forgetStartupSkinMark() {
    QFile::remove(startupSkinMarkPath());
}

} // namespace orv
