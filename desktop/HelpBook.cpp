#include "desktop/HelpBook.h"

#include "desktop/DesktopShell.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

namespace platform {

namespace {
QString topicFile(int command, int data) {
    if (command == HELP_CONTEXT && data == PreferencesContext)
        return QStringLiteral("preferences.html");
    return QStringLiteral("index.html");
}

QString helpFolder() {
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/help");
    if (QFileInfo::exists(beside + QStringLiteral("/index.html"))) return beside;
    return QStringLiteral(ORV_HELP_INSTALL_DIR);
}
} // namespace

QString HelpPage(int command, int data) {
    return helpFolder() + '/' + topicFile(command, data);
}

void HelpBook::HelpCommand(int command, int data) {
    const QString page = HelpPage(command, data);
    Browser.openUrl(QUrl::fromLocalFile(page),
                    QStringLiteral("Cannot open the help page %1").arg(page));
}

} // namespace platform
