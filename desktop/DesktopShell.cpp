#include "desktop/DesktopShell.h"

#include "desktop/DesktopSession.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <cstdio>

namespace orv {

namespace {
// Qt centres a box over its parent, the small remote control, which may sit at the
// screen's edge; the program's boxes stand in the middle of the owner's screen instead.
class ProgramMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // gives the box its final size
        QWidget* owner = parentWidget();
        QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        QRect place(QPoint(), frameGeometry().size());
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
};
} // namespace

QMessageBox::StandardButton runMessageBox(QMessageBox::Icon icon, const QString& text,
                                          QWidget* owner, QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton,
                                          DesktopSession* session) {
    ProgramMessageBox box(icon, programTitle, text, buttons, owner,
                          Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    if (session) session->standWhereAsked(&box);
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

DesktopShell::DesktopShell() : m_reports(std::make_unique<QObject>()) {}

DesktopShell::~DesktopShell() = default;

void DesktopShell::showError(const QString& text) {
    report(QMessageBox::Critical, text);
}

void DesktopShell::showMessage(const QString& text) {
    report(QMessageBox::Information, text);
}

void DesktopShell::report(QMessageBox::Icon icon, const QString& text) {
    if (m_onStandardError)
        std::fprintf(stderr, "orv: %s\n", qPrintable(text));
    else
        runMessageBox(icon, text, m_messageOwner, QMessageBox::Ok, QMessageBox::NoButton,
                      m_messageOwner ? m_session : nullptr);
}

void DesktopShell::openUrl(const QUrl& url, const QString& failure) {
    // QDesktopServices reports success as soon as xdg-open starts, before it has found a
    // program (it exits non-zero when it finds none); so xdg-open runs here, and its end
    // is awaited without holding up the user.
    auto* opener = new QProcess(QCoreApplication::instance());
    const auto end = [this, opener, failure](bool opened) {
        opener->deleteLater();
        if (!opened) showMessage(failure);
    };
    QObject::connect(opener, &QProcess::finished, m_reports.get(),
                     [end](int code, QProcess::ExitStatus status) {
                         end(status == QProcess::NormalExit && code == 0);
                     });
    QObject::connect(opener, &QProcess::errorOccurred, m_reports.get(),
                     [end](QProcess::ProcessError e) {
                         if (e == QProcess::FailedToStart) end(false);
                     });
    opener->start(QStringLiteral("xdg-open"),
                  {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
}

} // namespace orv
