#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <memory>

namespace orv {

class DesktopSession;

// The program's title: the remote control's caption and the title of every box it shows.
inline const QString programTitle = QStringLiteral("Orvilo!");

// What the program asks of the desktop that a test cannot let block or escape:
// message boxes and opening addresses in the user's programs.
class DesktopShell {
public:
    DesktopShell();
    virtual ~DesktopShell();
    // The application's default error report: the text in a box titled with the program's.
    virtual void showError(const QString& text);
    // A plain message of the program's own.
    virtual void showMessage(const QString& text);
    // Opens a web or mail address, or a local file, with the user's default program. The
    // opener runs on its own; when it cannot start or reports failure, `failure` is shown
    // as a message.
    virtual void openUrl(const QUrl& url, const QString& failure);

    // The window the program's message boxes belong to: they open above it, centred on its
    // screen, where `session` lets them stand. Without one they open centred on the primary
    // screen.
    void setMessageOwner(QWidget* owner, DesktopSession& session) {
        m_messageOwner = owner;
        m_session = &session;
    }

    // The program is ending on a termination signal (the end of the desktop session): from
    // now on errors and messages go to standard error, for nobody is there to answer a box,
    // which would keep the program alive.
    void reportOnStandardError() { m_onStandardError = true; }

private:
    void report(QMessageBox::Icon icon, const QString& text);

    QPointer<QWidget> m_messageOwner;
    DesktopSession* m_session = nullptr;
    bool m_onStandardError = false;
    // The context of the openers' reports, which end with the desktop.
    std::unique_ptr<QObject> m_reports;
};

// A modal message box titled with the program's title, transient for `owner` and centred on
// its screen (the primary screen when null), above the program's always-on-top windows, where
// `session` (when given) lets it stand; returns the button chosen.
QMessageBox::StandardButton
runMessageBox(QMessageBox::Icon icon, const QString& text, QWidget* owner,
              QMessageBox::StandardButtons buttons = QMessageBox::Ok,
              QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
              DesktopSession* session = nullptr);

} // namespace orv
