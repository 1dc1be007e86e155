#include "capture/CaptureFlow.h"
#include "core/Exception.h"
#include "frame/CaptureFrame.h"
#include "remote/RemoteControl.h"
#include "tests/support/TestSupport.h"
#include "x11/ScreenGrabber.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Stands in for the X server: each grab is a new picture of the asked size with its own
// colour, and it records what the program looked like when it was taken.
class FakeScreen : public platform::ScreenSource {
public:
    struct Grab {
        QRect Rect;
        bool RemoteVisible;
        bool FrameVisible;
    };
    QList<Grab> Grabs;
    QString FailWith; // throw this instead of copying
    // Pictures handed out and not yet released, over all tests (the clipboard keeps one).
    static inline int Alive = 0;
    const QWidget* Remote = nullptr; // whose visibility each grab records
    const QWidget* Frame = nullptr;

    QImage grab(const QRect& r) override {
        Grabs << Grab{r, Remote->isVisible(), Frame->isVisible()};
        if (!FailWith.isEmpty()) throw Exception(FailWith);
        const qsizetype stride = qsizetype(r.width()) * 4;
        auto* bits = new uchar[size_t(stride) * size_t(r.height())];
        ++Alive;
        QImage img(
            bits, r.width(), r.height(), stride, QImage::Format_RGB32,
            [](void* p) {
                delete[] static_cast<uchar*>(p);
                --Alive;
            },
            bits);
        img.fill(QColor::fromHsv(int(Grabs.size() * 37 % 360), 255, 255));
        return img;
    }
};

class Capture : public OrvTest {
protected:
    Capture() { Services.Screen = &screen; }
    void SetUp() override {
        OrvTest::SetUp();
        screen.Remote = ControlForm;
        screen.Frame = MainForm;
        ControlForm->show(); // shows the frame as well
        EXPECT_TRUE(MainForm->isVisible());
    }
    // As the user presses the button: a failure reaches the application's error report.
    void capture() { QTest::mouseClick(ControlForm->sbRecord, Qt::LeftButton); }
    const QImage& current() { return App->capture().current(); }
    static QImage clipboard() { return QGuiApplication::clipboard()->image(); }

    // Places the frame's client area at (x, y) with the given size.
    void placeFrame(int x, int y, int w, int h) {
        MainForm->move(x - MainForm->frameOffset(), y - MainForm->frameOffset());
        MainForm->setClientWidth(w);
        MainForm->setClientHeight(h);
    }

    FakeScreen screen;
    RecordingDesktop& desktop = Services.Desktop;
};

} // namespace

TEST_F(Capture, TakesTheHoleOrTheWholePrimaryScreen) {
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    const int b = MainForm->bandWidth();
    ASSERT_EQ(b, 12);
    struct Case {
        const char* name;
        QRect client;
        bool fullScreen;
        QRect want;
    } cases[] = {
        {"hole", {100, 50, 200, 150}, false, {112, 62, 176, 126}},
        {"smallest hole", {300, 40, 2 * b + 1, 2 * b + 1}, false, {312, 52, 1, 1}},
        {"frame off the screen's left", {-60, 10, 100, 100}, false, {-48, 22, 76, 76}},
        {"full screen", {100, 50, 200, 150}, true, primary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        placeFrame(c.client.x(), c.client.y(), c.client.width(), c.client.height());
        if (c.fullScreen) ControlForm->SpeedButton1->click();
        screen.Grabs.clear();
        capture();
        ASSERT_EQ(screen.Grabs.size(), 1);
        EXPECT_EQ(screen.Grabs[0].Rect, c.want);
        EXPECT_EQ(current().size(), c.want.size());
        EXPECT_EQ(clipboard(), current());
        EXPECT_TRUE(ControlForm->sbSave->isEnabled());
        EXPECT_TRUE(ControlForm->sbPrint->isEnabled());
        // The full-screen mode outlasts the capture, and so does the shown frame.
        EXPECT_EQ(MainForm->isVisible(), !c.fullScreen);
        EXPECT_EQ(ControlForm->SpeedButton1->isChecked(), c.fullScreen);
        EXPECT_TRUE(ControlForm->isVisible());
        if (c.fullScreen) ControlForm->SpeedButton1->click();
    }
    EXPECT_TRUE(desktop.Errors.isEmpty()) << desktop.Errors.join('\n').toStdString();
}

TEST_F(Capture, RemoteControlHidesDuringTheCopyOnlyWhenAsked) {
    for (bool hideRemote : {true, false}) {
        SCOPED_TRACE(hideRemote ? "HideRemote on" : "HideRemote off");
        ControlForm->setHideRemote(hideRemote);
        screen.Grabs.clear();
        capture();
        ASSERT_EQ(screen.Grabs.size(), 1);
        EXPECT_EQ(screen.Grabs[0].RemoteVisible, !hideRemote);
        EXPECT_TRUE(
            screen.Grabs[0].FrameVisible); // the frame stays on screen; only its hole is copied
        EXPECT_TRUE(ControlForm->isVisible());
        EXPECT_TRUE(MainForm->isVisible());
    }
}

TEST_F(Capture, FailedCopyShowsTheRemoteAgainAndKeepsTheOldCapture) {
    for (bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "hole");
        if (fullScreen) ControlForm->SpeedButton1->click();
        const QImage before = current();
        const QImage clipBefore = clipboard();
        screen.FailWith = "Not enough memory for a capture of 176 x 126 pixels";
        desktop.Errors.clear();
        capture();
        EXPECT_EQ(desktop.Errors, QStringList{screen.FailWith});
        EXPECT_TRUE(ControlForm->isVisible());
        EXPECT_EQ(MainForm->isVisible(), !fullScreen);
        EXPECT_EQ(current(), before);
        EXPECT_EQ(clipboard(), clipBefore);
        EXPECT_FALSE(ControlForm->sbSave->isEnabled());
        EXPECT_FALSE(ControlForm->sbPrint->isEnabled());
    }
    // Before the first capture the current capture is the black picture.
    EXPECT_EQ(current().size(), QSize(102, 77));
    EXPECT_EQ(current().pixel(50, 40), qRgb(0, 0, 0));
}

TEST_F(Capture, OnlyTheLastCaptureStaysAlive) {
    capture();
    const QImage first = current().copy();
    capture();
    EXPECT_EQ(FakeScreen::Alive, 1);
    EXPECT_NE(current(), first);
    EXPECT_EQ(clipboard(), current());
    for (int i = 0; i < 20; ++i)
        capture();
    EXPECT_EQ(FakeScreen::Alive, 1);
}

// With the remote control left on screen, Capture can be pressed again during the wait:
// that capture runs whole inside the first, which then finishes as usual.
TEST_F(Capture, NestedCaptureRunsInsideTheWait) {
    ControlForm->setHideRemote(false);
    bool nestedDone = false;
    QTimer::singleShot(10, ControlForm, [&] {
        capture();
        nestedDone = true;
    });
    capture();
    EXPECT_TRUE(nestedDone);
    ASSERT_EQ(screen.Grabs.size(), 2);
    EXPECT_EQ(FakeScreen::Alive, 1);
    EXPECT_EQ(current().pixel(0, 0), QColor::fromHsv(74, 255, 255).rgb());
}

// A frame the user hides during the wait makes the capture take the whole screen.
TEST_F(Capture, FrameVisibilityIsReadAfterTheWait) {
    ControlForm->setHideRemote(false);
    QTimer::singleShot(10, ControlForm, [this] { ControlForm->SpeedButton1->click(); });
    capture();
    ASSERT_EQ(screen.Grabs.size(), 1);
    EXPECT_EQ(screen.Grabs[0].Rect, QGuiApplication::primaryScreen()->geometry());
}

TEST_F(Capture, FullScreenTwiceReturnsToTheStart) {
    QToolButton* button = ControlForm->SpeedButton1;
    EXPECT_FALSE(button->isChecked());
    button->click();
    EXPECT_TRUE(button->isChecked());
    EXPECT_FALSE(MainForm->isVisible());
    button->click();
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(MainForm->isVisible());
}
