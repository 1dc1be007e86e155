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

namespace orv {

namespace {

// Stands in for the X server: each grab is a new picture of the asked size with its own
// colour, and it records what the program looked like when it was taken.
class FakeScreen : public ScreenSource {
public:
    struct Grab {
        QRect rect;
        bool remoteVisible;
        bool frameVisible;
    };
    QList<Grab> grabs;
    QString failWith; // throw this instead of copying
    // Pictures handed out and not yet released, over all tests (the clipboard keeps one).
    static inline int alive = 0;
    const QWidget* remote = nullptr; // whose visibility each grab records
    const QWidget* frame = nullptr;

    QImage grab(const QRect& r) override {
        grabs << Grab{r, remote->isVisible(), frame->isVisible()};
        if (!failWith.isEmpty()) throw Exception(failWith);
        const qsizetype stride = qsizetype(r.width()) * 4;
        auto* bits = new uchar[size_t(stride) * size_t(r.height())];
        ++alive;
        QImage img(
            bits, r.width(), r.height(), stride, QImage::Format_RGB32,
            [](void* p) {
                delete[] static_cast<uchar*>(p);
                --alive;
            },
            bits);
        img.fill(QColor::fromHsv(int(grabs.size() * 37 % 360), 255, 255));
        return img;
    }
};

class Capture : public OrvTest {
protected:
    Capture() { services.screen = &m_screen; }
    void SetUp() override {
        OrvTest::SetUp();
        m_screen.remote = remote;
        m_screen.frame = frame;
        remote->show(); // shows the frame as well
        EXPECT_TRUE(frame->isVisible());
    }
    // As the user presses the button: a failure reaches the application's error report.
    void capture() { QTest::mouseClick(remote->captureButton, Qt::LeftButton); }
    const QImage& current() { return app->capture().current(); }
    static QImage clipboard() { return QGuiApplication::clipboard()->image(); }

    // Places the frame's client area at (x, y) with the given size.
    void placeFrame(int x, int y, int w, int h) {
        frame->move(x - frame->frameOffset(), y - frame->frameOffset());
        frame->setClientWidth(w);
        frame->setClientHeight(h);
    }

    FakeScreen m_screen;
    RecordingDesktop& m_desktop = services.desktop;
};

} // namespace

TEST_F(Capture, TakesTheHoleOrTheWholePrimaryScreen) {
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    const int b = frame->bandWidth();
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
        if (c.fullScreen) remote->fullScreenButton->click();
        m_screen.grabs.clear();
        capture();
        ASSERT_EQ(m_screen.grabs.size(), 1);
        EXPECT_EQ(m_screen.grabs[0].rect, c.want);
        EXPECT_EQ(current().size(), c.want.size());
        EXPECT_EQ(clipboard(), current());
        EXPECT_TRUE(remote->saveButton->isEnabled());
        EXPECT_TRUE(remote->printButton->isEnabled());
        // The full-screen mode outlasts the capture, and so does the shown frame.
        EXPECT_EQ(frame->isVisible(), !c.fullScreen);
        EXPECT_EQ(remote->fullScreenButton->isChecked(), c.fullScreen);
        EXPECT_TRUE(remote->isVisible());
        if (c.fullScreen) remote->fullScreenButton->click();
    }
    EXPECT_TRUE(m_desktop.errors.isEmpty()) << m_desktop.errors.join('\n').toStdString();
}

TEST_F(Capture, RemoteControlHidesDuringTheCopyOnlyWhenAsked) {
    for (bool hideRemote : {true, false}) {
        SCOPED_TRACE(hideRemote ? "HideRemote on" : "HideRemote off");
        remote->setHideRemote(hideRemote);
        m_screen.grabs.clear();
        capture();
        ASSERT_EQ(m_screen.grabs.size(), 1);
        EXPECT_EQ(m_screen.grabs[0].remoteVisible, !hideRemote);
        EXPECT_TRUE(
            m_screen.grabs[0].frameVisible); // the frame stays on screen; only its hole is copied
        EXPECT_TRUE(remote->isVisible());
        EXPECT_TRUE(frame->isVisible());
    }
}

TEST_F(Capture, FailedCopyShowsTheRemoteAgainAndKeepsTheOldCapture) {
    for (bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "hole");
        if (fullScreen) remote->fullScreenButton->click();
        const QImage before = current();
        const QImage clipBefore = clipboard();
        m_screen.failWith = "Not enough memory for a capture of 176 x 126 pixels";
        m_desktop.errors.clear();
        capture();
        EXPECT_EQ(m_desktop.errors, QStringList{m_screen.failWith});
        EXPECT_TRUE(remote->isVisible());
        EXPECT_EQ(frame->isVisible(), !fullScreen);
        EXPECT_EQ(current(), before);
        EXPECT_EQ(clipboard(), clipBefore);
        EXPECT_FALSE(remote->saveButton->isEnabled());
        EXPECT_FALSE(remote->printButton->isEnabled());
    }
    // Before the first capture the current capture is the black picture.
    EXPECT_EQ(current().size(), QSize(102, 77));
    EXPECT_EQ(current().pixel(50, 40), qRgb(0, 0, 0));
}

TEST_F(Capture, OnlyTheLastCaptureStaysAlive) {
    capture();
    const QImage first = current().copy();
    capture();
    EXPECT_EQ(FakeScreen::alive, 1);
    EXPECT_NE(current(), first);
    EXPECT_EQ(clipboard(), current());
    for (int i = 0; i < 20; ++i)
        capture();
    EXPECT_EQ(FakeScreen::alive, 1);
}

// With the remote control left on screen nothing has to leave it first: the screen is
// copied at once, before anything else the event loop has waiting (a second click among
// them), which then runs as a capture of its own.
TEST_F(Capture, ACaptureThatHidesNothingWaitsForNothing) {
    remote->setHideRemote(false);
    int grabsWhenTheNextRan = -1;
    QTimer::singleShot(0, remote, [&] {
        grabsWhenTheNextRan = int(m_screen.grabs.size());
        capture();
    });
    capture();
    EXPECT_EQ(m_screen.grabs.size(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(grabsWhenTheNextRan, 1);
    ASSERT_EQ(m_screen.grabs.size(), 2);
    EXPECT_EQ(FakeScreen::alive, 1);
}

TEST_F(Capture, FullScreenTwiceReturnsToTheStart) {
    QToolButton* button = remote->fullScreenButton;
    EXPECT_FALSE(button->isChecked());
    button->click();
    EXPECT_TRUE(button->isChecked());
    EXPECT_FALSE(frame->isVisible());
    button->click();
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(frame->isVisible());
}

} // namespace orv
