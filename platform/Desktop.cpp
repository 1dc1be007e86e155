#include "platform/Desktop.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QScreen>

namespace platform {

namespace {
QPointer<QWidget> messageOwner;

// Qt centres a box over its parent, the small remote control, which may sit at the
// screen's edge; the program's boxes stand in the middle of the owner's screen instead.
class ProgramMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // gives the box its final size
        QScreen* screen = messageOwner ? messageOwner->screen() : QGuiApplication::primaryScreen();
        QRect place(QPoint(), frameGeometry().size());
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
};
} // namespace

QMessageBox::StandardButton RunMessageBox(QMessageBox::Icon icon, const QString& text,
                                          QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton,
                                          QWidget* parent) {
    ProgramMessageBox box(icon, QStringLiteral("Orvilo!"), text, buttons,
                          parent ? parent : messageOwner.data(),
                          Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

void Desktop::ShowError(const QString& text) {
    RunMessageBox(QMessageBox::Critical, text);
}

void Desktop::ShowMessage(const QString& text) {
    RunMessageBox(QMessageBox::Information, text);
}

void Desktop::OpenUrl(const QUrl& url, const QString& failure) {
    // QDesktopServices reports success as soon as xdg-open starts, before it has found a
    // program (it exits non-zero when it finds none); so xdg-open runs here, and its end
    // is awaited without holding up the user.
    auto* opener = new QProcess(QCoreApplication::instance());
    const auto end = [opener, failure](bool opened) {
        opener->deleteLater();
        if (!opened) desktop().ShowMessage(failure);
    };
    QObject::connect(opener, &QProcess::finished, opener,
                     [end](int code, QProcess::ExitStatus status) {
                         end(status == QProcess::NormalExit && code == 0);
                     });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [end](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) end(false);
    });
    opener->start(QStringLiteral("xdg-open"),
                  {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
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

void SetMessageOwner(QWidget* owner) {
    messageOwner = owner;
}

} // namespace platform
