#include "app/RecordingFlow.h"
#include "core/Exception.h"
#include "frame/CaptureFrame.h"
#include "remote/RemoteControl.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace orv {

namespace {
class RecordingWindows : public OrvTest {
protected:
    void SetUp() override {
        OrvTest::SetUp();
        frame->move(300, 200);
        frame->show();
        m_start = frame->geometry();
    }
    // A pointer event at a point of the frame's window.
    void send(QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(local), QPointF(frame->mapToGlobal(local)), button, held,
                      Qt::NoModifier);
        QApplication::sendEvent(frame, &e);
    }
    // A drag by every button from `at`, 40 pixels right and down.
    void dragEveryButton(QPoint at) {
        for (const Qt::MouseButton b : {Qt::LeftButton, Qt::MiddleButton, Qt::RightButton}) {
            send(QEvent::MouseButtonPress, at, b, b);
            for (int step = 1; step <= 4; ++step)
                send(QEvent::MouseMove, at + QPoint(10, 10) * step, Qt::NoButton, b);
            send(QEvent::MouseButtonRelease, at + QPoint(40, 40), b, Qt::NoButton);
        }
    }
    QRect m_start;
};
} // namespace

// While recording, a drag on the band or the sizing border moves and resizes nothing, and
// the cursor says so; the stop button in the band's corner stops. Afterwards the band
// drags again.
TEST_F(RecordingWindows, TheFrameRefusesMovesAndResizesAndOffersItsStop) {
    QSignalSpy stops(frame, &CaptureFrame::stopRequested);
    frame->setRecording(true);
    const QPoint band(frame->frameOffset() + frame->bandWidth() * 3, frame->frameOffset() + 2);
    const QPoint border(frame->width() - 1, frame->height() / 2);
    for (const QPoint at : {band, border}) {
        dragEveryButton(at);
        EXPECT_FALSE(frame->isDragging());
        EXPECT_EQ(frame->geometry(), m_start);
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(frame->cursor().shape(), Qt::ForbiddenCursor);
    }
    EXPECT_EQ(stops.count(), 0);

    const QPoint stop = frame->stopButtonRect().center();
    EXPECT_FALSE(
        frame->stopButtonRect().intersects(frame->holeScreenRect().translated(-frame->pos())));
    send(QEvent::MouseMove, stop, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(frame->cursor().shape(), Qt::PointingHandCursor);
    send(QEvent::MouseButtonPress, stop, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(stops.count(), 0);
    send(QEvent::MouseButtonPress, stop, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(stops.count(), 1);

    frame->setRecording(false);
    send(QEvent::MouseButtonPress, band, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(frame->isDragging());
    send(QEvent::MouseButtonRelease, band, Qt::LeftButton, Qt::NoButton);
}

// The band is red all round while recording, with a white stop square; the hole stays
// out of the paint.
TEST_F(RecordingWindows, TheBandIsRedWhileRecording) {
    const QPoint bandMiddle(frame->width() / 2, frame->frameOffset() + frame->bandWidth() / 2);
    const QPoint left(frame->frameOffset() + 1, frame->height() / 2);
    const QImage before = frame->grab().toImage();
    EXPECT_NE(QColor(before.pixel(bandMiddle)), QColor(220, 0, 0));
    frame->setRecording(true);
    const QImage during = frame->grab().toImage();
    for (const QPoint p : {bandMiddle, left})
        EXPECT_EQ(QColor(during.pixel(p)), QColor(220, 0, 0));
    EXPECT_EQ(QColor(during.pixel(frame->stopButtonRect().center())), QColor(Qt::white));
    frame->setRecording(false);
    EXPECT_EQ(frame->grab().toImage(), before);
}

// The menu offers Record, and Stop recording while one runs, which Esc on the remote
// control gives too.
TEST_F(RecordingWindows, TheRemoteControlsMenuAndEscStopTheRecording) {
    remote->show();
    QApplication::setActiveWindow(remote); // the window with the focus
    ASSERT_TRUE(QTest::qWaitForWindowActive(remote));
    QSignalSpy stops(remote, &RemoteControl::stopRecordingRequested);
    EXPECT_TRUE(remote->recordAction->isVisible());
    EXPECT_FALSE(remote->stopRecordingAction->isVisible());
    QTest::keyClick(remote, Qt::Key_Escape);
    EXPECT_EQ(stops.count(), 0);

    remote->setRecording(true);
    EXPECT_FALSE(remote->recordAction->isVisible());
    EXPECT_TRUE(remote->stopRecordingAction->isVisible());
    QTest::keyClick(remote, Qt::Key_Escape);
    EXPECT_EQ(stops.count(), 1);
    remote->setRecording(false);
    QTest::keyClick(remote, Qt::Key_Escape);
    EXPECT_EQ(stops.count(), 1);
}

// In a Wayland session without a screen cast (none on this bus) Record says that recording
// needs X11 or the screen cast, and changes nothing.
TEST_F(RecordingWindows, RecordingIsRefusedInAWaylandSession) {
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    try {
        app->recording().start();
        ADD_FAILURE() << "recording started";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message.contains("X11")) << e.message.toStdString();
    }
    qunsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(app->recording().isRecording());
    EXPECT_FALSE(frame->isRecording());
    EXPECT_TRUE(remote->recordAction->isVisible());
}

} // namespace orv
