#include "capture/CaptureFlow.h"

#include "capture/CaptureMath.h"
#include "capture/ImageFiles.h"
#include "desktop/DesktopSession.h"
#include "desktop/Screen.h"
#include "desktop/ScreenSources.h"

#include <QApplication>
#include <QWidget>

// The black picture is compiled into the static library, whose resources must be asked for.
static void initResources() {
    Q_INIT_RESOURCE(capture);
}

namespace orv {

CaptureFlow::CaptureFlow(ScreenSource& screen, DesktopSession& session, FrameHole& frame,
                         QWidget& remote)
    : m_screen(screen), m_session(session), m_frame(frame), m_remote(remote) {
    static const bool resources = (initResources(), true);
    Q_UNUSED(resources);
    m_current = QImage(QStringLiteral(":/black.bmp"));
}

void CaptureFlow::setCurrent(const QImage& capture) {
    m_current = capture; // the previous capture goes here
    emit captureChanged(m_current);
}

void CaptureFlow::run(bool hideRemote) {
    QWidget& frame = *m_frame.frameWidget();
    m_screen.prepare();
    frame.raise();
    // The program's focus, which hiding its windows may take from it.
    const bool hadFocus = QApplication::activeWindow() != nullptr;
    if (hideRemote) m_session.hideForCapture(m_remote);

    const bool frameVisible = frame.isVisible();
    // Showing the remote control shows the frame too; in full-screen mode it stays hidden.
    const auto restoreRemote = [&] {
        if (hideRemote) {
            m_remote.show();
            frame.setVisible(frameVisible);
        } else {
            m_remote.update();
        }
    };
    QImage shot;
    try {
        shot = m_screen.grab(
            captureRect(frameVisible, m_frame.holeScreenRect(), primaryScreenGeometry()));
    } catch (...) {
        restoreRemote();
        throw;
    }
    setCurrent(std::move(shot));
    m_session.putOnClipboard(m_current, &writePng, [&] {
        restoreRemote();
        if (hadFocus) m_session.takeFocusBack(m_remote);
    });
}

void CaptureFlow::copyToClipboard() {
    m_session.putOnClipboard(m_current, &writePng, [] {});
}

} // namespace orv
