/*
 * Runs the real program as a child process on the test X server and checks it from outside: window
 * geometry and properties through X tools, saved values through the settings store in a temporary
 * home. A stored value is read after the process has exited, since the tests look for what the
 * program leaves behind at its end. Input is sent as real pointer and key events, so the window
 * manager takes part in the results. The test without a display starts the binary directly and
 * looks at its exit code and error output instead.
 */
#include "settings/Registry.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace orv {

namespace {

// A window beneath the frame that records the presses it receives.
class PressRecorder : public QWidget {
public:
    PressRecorder() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint) {
        // Not screen-sized: the window manager would take that for full screen, above all.
        setGeometry(100, 100, 800, 600);
    }
    // In screen coordinates. A test clears the list before a click, so that a non-empty list means
    // a new press.
    QList<QPoint> presses;

protected:
    // The press is delivered to this test's own process, so it is recorded only while Qt events
    // are being processed here.
    void mousePressEvent(QMouseEvent* e) override { presses << e->globalPosition().toPoint(); }
};
} // namespace

TEST(Startup, FirstRunPlacesBothWindowsAndStoresThemOnTermination) {
    QTemporaryDir home;
    OrvProcess orv(home.path());
    ASSERT_TRUE(orv.start());
    // Both default rectangles share the centre (512, 384): 462 + 100 / 2 = 256 + 512 / 2 and 254 +
    // 260 / 2 = 192 + 384 / 2.
    EXPECT_EQ(windowGeometry(orv.remoteWindow), QRect(462, 254, 100, 260));
    EXPECT_EQ(windowGeometry(orv.frameWindow), QRect(256, 192, 512, 384));
    EXPECT_EQ(runCommand("xprop", {"-id", orv.frameWindow, "WM_CLASS"}),
              "WM_CLASS(STRING) = \"orv\", \"orv\"");
    EXPECT_TRUE(runCommand("xprop", {"-id", orv.frameWindow, "_NET_WM_STATE"})
                    .contains("_NET_WM_STATE_SKIP_TASKBAR"));
    // xprop answers "not found" for a property the window lacks, so the frame is not tied to
    // another window as its transient.
    EXPECT_TRUE(
        runCommand("xprop", {"-id", orv.frameWindow, "WM_TRANSIENT_FOR"}).contains("not found"));

    orv.terminate();
    ASSERT_TRUE(orv.waitForExit());
    EXPECT_EQ(orv.process().exitCode(), 0);
    EXPECT_EQ(storedInteger(home.path(), "CropLeft"), 256);
    EXPECT_EQ(storedInteger(home.path(), "CropWidth"), 512);
    EXPECT_EQ(storedInteger(home.path(), "Left"), 462);
    // The store started out empty, so this shows that a default the user never touched is written
    // too.
    EXPECT_EQ(storedInteger(home.path(), "ShowRulers"), 1);
}

// Both windows open where the settings put them, in a corner of the screen too, and the
// same places and size are stored again at the end.
TEST(Startup, BothWindowsOpenAtTheirStoredPlacesAndSize) {
    struct Case {
        const char* name;
        QRect frame;
        QPoint remote;
    } cases[] = {{"top left corner", {0, 0, 200, 150}, {0, 0}},
                 {"elsewhere", {37, 401, 640, 300}, {903, 11}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh home for each case, or the second would start with what the first stored.
        TempConfigHome home;
        writeStore(home.path(), {{"CropLeft", c.frame.x()},
                                 {"CropTop", c.frame.y()},
                                 {"CropWidth", c.frame.width()},
                                 {"CropHeight", c.frame.height()},
                                 {"Left", c.remote.x()},
                                 {"Top", c.remote.y()}});
        OrvProcess orv(home.path());
        ASSERT_TRUE(orv.start());
        // The result is ignored on purpose: the comparison after it fails with the actual geometry
        // printed, which a failed wait would not show.
        waitFor([&] { return windowGeometry(orv.frameWindow) == c.frame; });
        EXPECT_EQ(windowGeometry(orv.frameWindow), c.frame);
        waitFor([&] { return windowGeometry(orv.remoteWindow).topLeft() == c.remote; });
        EXPECT_EQ(windowGeometry(orv.remoteWindow).topLeft(), c.remote);
        orv.terminate();
        ASSERT_TRUE(orv.waitForExit());
        EXPECT_EQ(storedFrame(home.path()), c.frame);
        EXPECT_EQ(storedRemote(home.path()), c.remote);
    }
}

TEST(Startup, ClicksInTheHolePassThroughAndClicksOnTheBandDoNot) {
    QTemporaryDir home;
    PressRecorder beneath;
    beneath.show();
    ASSERT_TRUE(
        waitFor([&] { return beneath.isVisible() && beneath.windowHandle()->isExposed(); }));
    // Started once the recorder is on the screen, whose area from (100, 100) to (899, 699) lies
    // beneath all the points clicked below.
    OrvProcess orv(home.path());
    ASSERT_TRUE(orv.start());
    // The hole runs from (272, 208) to (752, 560); the band is the 12 pixels around it.
    xDo({"mousemove", "--sync", "300", "300", "click", "1"}); // clear of the remote control
    ASSERT_TRUE(waitFor([&] { return !beneath.presses.isEmpty(); }));
    EXPECT_EQ(beneath.presses.last(), QPoint(300, 300));
    // The hole's first and last pixels: its right and bottom edges are exclusive, so 752 - 1 = 751
    // and 560 - 1 = 559.
    for (QPoint p : {QPoint(272, 208), QPoint(751, 559)}) {
        beneath.presses.clear();
        xDo({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y()), "click", "1"});
        ASSERT_TRUE(waitFor([&] { return !beneath.presses.isEmpty(); })) << p.x();
    }
    beneath.presses.clear();
    xDo({"mousemove", "--sync", "300", "203", "click", "3"}); // on the top band
    // Expected to run out: without this half second the check below could pass before a wrongly
    // passed press arrived.
    waitFor([&] { return !beneath.presses.isEmpty(); }, 500);
    EXPECT_TRUE(beneath.presses.isEmpty());
}

TEST(Startup, ClosingTheFrameEndsTheProgramAndStoresItsLastGeometry) {
    QTemporaryDir home;
    OrvProcess orv(home.path());
    ASSERT_TRUE(orv.start());
    // Differs from the default (256, 192), so storing the starting place instead of the last one
    // would fail below.
    ASSERT_TRUE(moveWindow(orv.frameWindow, QPoint(300, 250)));
    // The key press goes to the window with the focus, so the frame must be active first.
    xDo({"windowactivate", "--sync", orv.frameWindow});
    xDo({"key", "--clearmodifiers", "alt+F4"});
    // No terminate() before this: closing the frame alone has to end the process.
    ASSERT_TRUE(orv.waitForExit());
    EXPECT_EQ(storedInteger(home.path(), "CropLeft"), 300);
    EXPECT_EQ(storedInteger(home.path(), "CropTop"), 250);
}

TEST(Startup, MinimizingTheRemoteControlHidesTheFrameAndRestoringShowsIt) {
    QTemporaryDir home;
    OrvProcess orv(home.path());
    ASSERT_TRUE(orv.start());
    xDo({"windowminimize", "--sync", orv.remoteWindow});
    EXPECT_TRUE(waitFor([&] { return !isViewable(orv.frameWindow); }));
    xDo({"windowactivate", orv.remoteWindow});
    EXPECT_TRUE(
        waitFor([&] { return isViewable(orv.remoteWindow) && isViewable(orv.frameWindow); }));
}

TEST(Startup, WithoutADisplayItSaysSoAndExitsWithOne) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child would otherwise inherit the DISPLAY that main() set for the tests.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    p.setProcessEnvironment(env);
    p.start(ORV_BINARY, {});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 1);
    // Compares the whole error output, so one extra warning line fails the test as well.
    EXPECT_EQ(QString(p.readAllStandardError()),
              "orv: cannot connect to an X display (DISPLAY is not set)\n");
}

} // namespace orv
