/*
 * Picks one HTML file for a help command and hands it to the desktop as a local file URL, with a
 * message naming its path.
 */
#include "desktop/HelpBook.h"

#include "core/DataFolder.h"
#include "desktop/DesktopShell.h"

#include <QCoreApplication>
#include <QUrl>

namespace orv {

namespace {
QString topicFile(int command, int data) {
    // Both values must match: helpContents with 110 still gives the index.
    if (command == helpContext && data == preferencesContext)
        return QStringLiteral("preferences.html");
    return QStringLiteral("index.html");
}

} // namespace

QString helpPage(int command, int data) {
    return dataFolder(QStringLiteral("help")) + '/' + topicFile(command, data);
}

void HelpBook::helpCommand(int command, int data) {
    const QString page = helpPage(command, data);
    m_browser.openUrl(
        QUrl::fromLocalFile(page),
        QCoreApplication::translate("orv::HelpBook", "Cannot open the help page %1").arg(page));
}

} // namespace orv
