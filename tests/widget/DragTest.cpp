#include "frame/CaptureFrame.h"
#include "remote/RemoteControl.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {
class Drag : public OrvTest {
protected:
    void SetUp() override {
        OrvTest::SetUp();
        MainForm->move(300, 200);
        MainForm->show();
        Start = MainForm->pos();
        Press = MainForm->clientOrigin() + QPoint(5, 5);
    }
    // A pointer event at a screen point, in the frame's coordinates of this moment.
    void send(QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
        const QPoint local = global - MainForm->pos();
        QMouseEvent e(type, QPointF(local), QPointF(global), button, held, Qt::NoModifier);
        QApplication::sendEvent(MainForm, &e);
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

    QPoint Start, Press;
};
} // namespace

// The pressed point of the band stays under the pointer, also when a fast movement
// leaves the band; the release ends the drag where the pointer is.
TEST_F(Drag, LiveDragFollowsThePointer) {
    press(Press, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(MainForm->isDragging());
    EXPECT_EQ(MainForm->dragStart(), QPoint(5, 5));
    for (QPoint step : {QPoint(10, -3), QPoint(20, -7), QPoint(30, -10)}) {
        moveTo(Press + step, Qt::LeftButton);
        EXPECT_EQ(MainForm->pos(), Start + step);
    }
    EXPECT_EQ(MainForm->HoleScreenRect().topLeft(),
              Start + QPoint(30, -10) +
                  QPoint(1, 1) * (MainForm->frameOffset() + MainForm->bandWidth()));
    moveTo(Press + QPoint(400, 300), Qt::LeftButton); // far outside the band
    EXPECT_EQ(MainForm->pos(), Start + QPoint(400, 300));
    release(Press + QPoint(30, -10), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(MainForm->isDragging());
    EXPECT_EQ(MainForm->pos(), Start + QPoint(30, -10));
    moveTo(Press + QPoint(60, 60), Qt::NoButton);
    EXPECT_EQ(MainForm->pos(), Start + QPoint(30, -10));
}

TEST_F(Drag, RightAndMiddlePressesDoNotDrag) {
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        press(Press, b, b);
        moveTo(Press + QPoint(30, -10), b);
        release(Press + QPoint(30, -10), b, Qt::NoButton);
        EXPECT_EQ(MainForm->pos(), Start) << b;
        EXPECT_FALSE(MainForm->isDragging());
    }
}

TEST_F(Drag, AnyReleaseEndsTheDrag) {
    press(Press, Qt::LeftButton, Qt::LeftButton);
    moveTo(Press + QPoint(10, 10), Qt::LeftButton);
    press(Press + QPoint(10, 10), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_TRUE(MainForm->isDragging());
    release(Press + QPoint(12, 10), Qt::RightButton, Qt::LeftButton);
    EXPECT_FALSE(MainForm->isDragging());
    EXPECT_EQ(MainForm->pos(), Start + QPoint(12, 10));
    moveTo(Press + QPoint(40, 40), Qt::LeftButton);
    release(Press + QPoint(40, 40), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(MainForm->pos(), Start + QPoint(12, 10));
}

// Where the window manager offers no move, a system-mode press of any button drags the
// frame itself, until a release.
TEST_F(Drag, WithoutTheWindowManagersMoveASystemDragTakesAnyButton) {
    MainForm->setUpdateRulers(false);
    MainForm->UpdateDragMode();
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        const QPoint from = MainForm->pos(), at = MainForm->clientOrigin() + QPoint(5, 5);
        press(at, b, b);
        moveTo(at + QPoint(30, -10), b);
        EXPECT_EQ(MainForm->pos(), from + QPoint(30, -10)) << b;
        release(at + QPoint(31, -12), b, Qt::NoButton);
        moveTo(at + QPoint(60, 60), Qt::NoButton);
        EXPECT_EQ(MainForm->pos(), from + QPoint(31, -12)) << b;
    }
}

// A switch of the mode is used from the next press on. The offscreen platform offers no
// system move, so a system-mode press drags the frame itself, as a live one does.
TEST_F(Drag, SwitchingTheModeTakesEffectAtTheNextPress) {
    using Mode = TMainForm::DragMode;
    struct Case {
        bool updateRulers;
        Mode mode;
    } cases[] = {{false, Mode::System}, {true, Mode::Live}};
    Mode before = Mode::Live;
    for (const Case& c : cases) {
        MainForm->setUpdateRulers(c.updateRulers);
        EXPECT_EQ(MainForm->dragMode(), before) << "the setting alone switches nothing";
        MainForm->UpdateDragMode();
        EXPECT_EQ(MainForm->dragMode(), c.mode);
        const QPoint from = MainForm->pos(), at = MainForm->clientOrigin() + QPoint(5, 5);
        press(at, Qt::LeftButton, Qt::LeftButton);
        moveTo(at + QPoint(30, -10), Qt::LeftButton);
        release(at + QPoint(30, -10), Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(MainForm->pos(), from + QPoint(30, -10)) << c.updateRulers;
        EXPECT_FALSE(MainForm->isDragging());
        before = c.mode;
    }
}
