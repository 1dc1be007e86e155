#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QMessageBox>

namespace platform {

void Desktop::ShowError(const QString& text) {
    QMessageBox::critical(nullptr, QStringLiteral("Orvilo!"), text);
}

void Desktop::ShowMessage(const QString& text) {
    QMessageBox::information(nullptr, QStringLiteral("Orvilo!"), text);
}

bool Desktop::OpenUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

namespace {
Desktop realDesktop;
Desktop* current = &realDesktop;
} // namespace

Desktop& desktop() {
    return *current;
}

void setDesktop(Desktop* replacement) {
    current = replacement ? replacement : &realDesktop;
}

} // namespace platform
