#pragma once

#include <QString>
#include <QUrl>

namespace platform {

// The program's title: the remote control's caption and the title of every box it shows.
inline const QString ProgramTitle = QStringLiteral("Orvilo!");

// What the program asks of the desktop that a test cannot let block or escape:
// message boxes and opening addresses in the user's programs.
class Desktop {
public:
    virtual ~Desktop() = default;
    // The application's default error report: the text in a box titled with the program's.
    virtual void showError(const QString& text);
    // A plain message of the program's own.
    virtual void showMessage(const QString& text);
    // Opens a web or mail address, or a local file, with the user's default program.
    virtual bool openUrl(const QUrl& url);
};

} // namespace platform
