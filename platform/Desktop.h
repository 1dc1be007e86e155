#pragma once

#include <QMessageBox>
#include <QString>
#include <QUrl>

namespace platform {

// What the program asks of the desktop that a test cannot let block or escape:
// message boxes and opening addresses in the user's programs. Tests install a double.
class Desktop {
public:
    virtual ~Desktop() = default;
    // The application's default error report: the text in a box titled "Orvilo!".
    virtual void ShowError(const QString& text);
    // A plain message of the program's own.
    virtual void ShowMessage(const QString& text);
    // Opens a web or mail address, or a local file, with the user's default program. The
    // opener runs on its own; when it cannot start or reports failure, `failure` is shown
    // as a message.
    virtual void OpenUrl(const QUrl& url, const QString& failure);
};

Desktop& desktop();
// Installs a replacement (nullptr restores the real one); the caller keeps ownership.
void setDesktop(Desktop* replacement);

// The window the program's message boxes belong to: they open above it, centred on its
// screen. Without one they open centred on the primary screen.
void SetMessageOwner(QWidget* owner);

// A modal message box titled "Orvilo!", transient for `parent` (the message owner when
// null), above the program's always-on-top windows; returns the button chosen.
QMessageBox::StandardButton
RunMessageBox(QMessageBox::Icon icon, const QString& text,
              QMessageBox::StandardButtons buttons = QMessageBox::Ok,
              QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
              QWidget* parent = nullptr);

} // namespace platform
