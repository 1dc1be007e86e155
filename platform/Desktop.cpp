#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QMessageBox>

namespace platform {

void Desktop::showError(const QString& text) {
    QMessageBox::critical(nullptr, ProgramTitle, text);
}

void Desktop::showMessage(const QString& text) {
    QMessageBox::information(nullptr, ProgramTitle, text);
}

bool Desktop::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

} // namespace platform
