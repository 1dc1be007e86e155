#include "capture/CaptureFlow.h"

#include "capture/CaptureMath.h"
#include "capture/ImageFiles.h"
#include "clipboard/ClipboardPicture.h"
#include "desktop/Screen.h"
#include "desktop/Windows.h"
#include "x11/ScreenGrabber.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

// The black picture is compiled into the static library, whose resources must be asked for.
static void initResources() {
    Q_INIT_RESOURCE(capture);
}

namespace {

// Lets windows uncovered by the remote control repaint before the copy; other handlers,
// a nested capture among them, may run meanwhile.
void waitDispatching(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

CaptureFlow::CaptureFlow(platform::ScreenSource& screen, CaptureFrame& frame, QWidget& remote)
    : Screen(screen), Frame(frame), Remote(remote) {
    static const bool resources = (initResources(), true);
    Q_UNUSED(resources);
    Current = QImage(QStringLiteral(":/black.bmp"));
}

void CaptureFlow::setCurrent(const QImage& capture) {
    Current = capture; // the previous capture goes here
    emit captureChanged(Current);
}

void CaptureFlow::run(bool hideRemote) {
    QWidget& frame = *Frame.frameWidget();
    frame.raise();
    // The program's focus, which hiding its windows may take from it.
    const bool hadFocus = QApplication::activeWindow() != nullptr;
    if (hideRemote) Remote.hide();
    waitDispatching(100);

    const bool frameVisible = frame.isVisible();
    // Showing the remote control shows the frame too; in full-screen mode it stays hidden.
    const auto restoreRemote = [&] {
        if (hideRemote) {
            Remote.show();
            frame.setVisible(frameVisible);
        } else {
            Remote.update();
        }
    };
    QImage shot;
    try {
        shot = Screen.grab(
            CaptureRect(frameVisible, Frame.HoleScreenRect(), platform::PrimaryScreenGeometry()));
    } catch (...) {
        restoreRemote();
        throw;
    }
    setCurrent(std::move(shot));
    platform::PutOnClipboard(Current, &WritePng, [&] {
        restoreRemote();
        if (hadFocus) platform::TakeFocusBack(Remote);
    });
}
