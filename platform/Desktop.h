#pragma once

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
    // Opens a web or mail address, or a local file, with the user's default program.
    virtual bool OpenUrl(const QUrl& url);
};

Desktop& desktop();
// Installs a replacement (nullptr restores the real one); the caller keeps ownership.
void setDesktop(Desktop* replacement);

} // namespace platform
