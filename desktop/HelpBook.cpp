#include "desktop/HelpBook.h"

#include "desktop/DesktopShell.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

namespace orv {

namespace {
QString topicFile(int command, int data) {
    if (command == helpContext && data == preferencesContext)
        return QStringLiteral("preferences.html");
    return QStringLiteral("index.html");
}

QString helpFolder() {
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/help");
    if (QFileInfo::exists(beside + QStringLiteral("/index.html"))) return beside;
    return QStringLiteral(ORV_HELP_INSTALL_DIR);
}
} // namespace

QString helpPage(int command, int data) {
    return helpFolder() + '/' + topicFile(command, data);
}

void HelpBook::helpCommand(int command, int data) {
    const QString page = helpPage(command, data);
    m_browser.openUrl(QUrl::fromLocalFile(page),
                      QStringLiteral("Cannot open the help page %1").arg(page));
}

} // namespace orv
