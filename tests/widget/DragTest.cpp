#include "frame/CaptureFrame.h"
#include "remote/RemoteControl.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace orv {

namespace {
class Drag : public OrvTest {
protected:
    void SetUp() override {
        OrvTest::SetUp();
        frame->move(300, 200);
        frame->show();
        m_start = frame->pos();
        m_press = frame->clientOrigin() + QPoint(5, 5);
    }
    // A pointer event at a screen point, in the frame's coordinates of this moment.
    void send(QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
        const QPoint local = global - frame->pos();
        QMouseEvent e(type, QPointF(local), QPointF(global), button, held, Qt::NoModifier);
        QApplication::sendEvent(frame, &e);
    }
    void press(QPoint at, Qt::MouseButton b, Qt::MouseButtons held) {
        send(QEvent::MouseButtonPress, at, b, held);
    }
    void moveTo(QPoint at, Qt::MouseButtons held) {
        send(QEvent::MouseMove, at, Qt::NoButton, held);
    }
    void release(QPoint at, Qt::MouseButton b, Qt::MouseButtons held) {
        send(QEvent::MouseButtonRelease, at, b, held);
    }

    QPoint m_start, m_press;
};
} // namespace

// The pressed point of the band stays under the pointer, also when a fast movement
// leaves the band; the release ends the drag where the pointer is.
TEST_F(Drag, LiveDragFollowsThePointer) {
    press(m_press, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(frame->isDragging());
    EXPECT_EQ(frame->dragStart(), QPoint(5, 5));
    for (QPoint step : {QPoint(10, -3), QPoint(20, -7), QPoint(30, -10)}) {
        moveTo(m_press + step, Qt::LeftButton);
        EXPECT_EQ(frame->pos(), m_start + step);
    }
    EXPECT_EQ(frame->holeScreenRect().topLeft(),
              m_start + QPoint(30, -10) +
                  QPoint(1, 1) * (frame->frameOffset() + frame->bandWidth()));
    moveTo(m_press + QPoint(400, 300), Qt::LeftButton); // far outside the band
    EXPECT_EQ(frame->pos(), m_start + QPoint(400, 300));
    release(m_press + QPoint(30, -10), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(frame->isDragging());
    EXPECT_EQ(frame->pos(), m_start + QPoint(30, -10));
    moveTo(m_press + QPoint(60, 60), Qt::NoButton);
    EXPECT_EQ(frame->pos(), m_start + QPoint(30, -10));
}

TEST_F(Drag, RightAndMiddlePressesDoNotDrag) {
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        press(m_press, b, b);
        moveTo(m_press + QPoint(30, -10), b);
        release(m_press + QPoint(30, -10), b, Qt::NoButton);
        EXPECT_EQ(frame->pos(), m_start) << b;
        EXPECT_FALSE(frame->isDragging());
    }
}

TEST_F(Drag, AnyReleaseEndsTheDrag) {
    press(m_press, Qt::LeftButton, Qt::LeftButton);
    moveTo(m_press + QPoint(10, 10), Qt::LeftButton);
    press(m_press + QPoint(10, 10), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_TRUE(frame->isDragging());
    release(m_press + QPoint(12, 10), Qt::RightButton, Qt::LeftButton);
    EXPECT_FALSE(frame->isDragging());
    EXPECT_EQ(frame->pos(), m_start + QPoint(12, 10));
    moveTo(m_press + QPoint(40, 40), Qt::LeftButton);
    release(m_press + QPoint(40, 40), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(frame->pos(), m_start + QPoint(12, 10));
}

// Where the window manager offers no move, a system-mode press of any button drags the
// frame itself, until a release.
TEST_F(Drag, WithoutTheWindowManagersMoveASystemDragTakesAnyButton) {
    frame->setUpdateRulers(false);
    frame->updateDragMode();
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        const QPoint from = frame->pos(), at = frame->clientOrigin() + QPoint(5, 5);
        press(at, b, b);
        moveTo(at + QPoint(30, -10), b);
        EXPECT_EQ(frame->pos(), from + QPoint(30, -10)) << b;
        release(at + QPoint(31, -12), b, Qt::NoButton);
        moveTo(at + QPoint(60, 60), Qt::NoButton);
        EXPECT_EQ(frame->pos(), from + QPoint(31, -12)) << b;
    }
}

// A switch of the mode is used from the next press on. The offscreen platform offers no
// system move, so a system-mode press drags the frame itself, as a live one does.
TEST_F(Drag, SwitchingTheModeTakesEffectAtTheNextPress) {
    using Mode = CaptureFrame::DragMode;
    struct Case {
        bool updateRulers;
        Mode mode;
    } cases[] = {{false, Mode::System}, {true, Mode::Live}};
    Mode before = Mode::Live;
    for (const Case& c : cases) {
        frame->setUpdateRulers(c.updateRulers);
        EXPECT_EQ(frame->dragMode(), before) << "the setting alone switches nothing";
        frame->updateDragMode();
        EXPECT_EQ(frame->dragMode(), c.mode);
        const QPoint from = frame->pos(), at = frame->clientOrigin() + QPoint(5, 5);
        press(at, Qt::LeftButton, Qt::LeftButton);
        moveTo(at + QPoint(30, -10), Qt::LeftButton);
        release(at + QPoint(30, -10), Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(frame->pos(), from + QPoint(30, -10)) << c.updateRulers;
        EXPECT_FALSE(frame->isDragging());
        before = c.mode;
    }
}

} // namespace orv
