#include "app/Application.h"
#include "capture/CaptureMath.h"
#include "frame/MainUnit.h"
#include "platform/Screen.h"
#include "platform/ScreenGrabber.h"
#include "remote/ControlUnit.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

namespace {

// Lets windows uncovered by the remote control repaint before the copy; other handlers,
// a nested capture among them, may run meanwhile.
void WaitDispatching(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

void TControlForm::sbRecordClick() {
    MainForm->raise();
    // Kept for the way back: the preferences may change during the wait.
    const bool hideRemote = HideRemote;
    if (hideRemote) hide();
    WaitDispatching(100);

    const bool frameVisible = MainForm->isVisible();
    // Showing the remote control shows the frame too; in full-screen mode it stays hidden.
    const auto restoreRemote = [&] {
        if (hideRemote) {
            show();
            MainForm->setVisible(frameVisible);
        } else {
            update();
        }
    };
    QImage shot;
    try {
        shot = platform::GrabScreenRect(CaptureRect(frameVisible, MainForm->HoleScreenRect(),
                                                    platform::PrimaryScreenGeometry()));
    } catch (...) {
        restoreRemote();
        throw;
    }
    Image1 = std::move(shot); // the previous capture goes here
    restoreRemote();
    sbPrint->setEnabled(true);
    sbSave->setEnabled(true);
    QGuiApplication::clipboard()->setImage(Image1);
}

void TControlForm::SpeedButton1Click() {
    MainForm->setVisible(!SpeedButton1->isChecked());
}
