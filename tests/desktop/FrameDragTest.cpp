#include "tests/support/BandSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <climits>
#include <gtest/gtest.h>

namespace orv {

namespace {
// At 96 pixels per inch: the frame's own sizing border.
const int border = 4;

// Waits until `window` stands at `place`; says where it is when it does not.
testing::AssertionResult standsAt(const QString& window, QRect place) {
    if (waitFor([&] { return windowGeometry(window) == place; }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "at " << testing::PrintToString(windowGeometry(window));
}

// Waits until the band on screen is the one painted for a frame at `window`; says how many
// pixels differ when it is not. `shot` names the screenshots.
testing::AssertionResult bandShown(const QString& shot, QRect window, bool rulers) {
    int differ = -1;
    if (waitFor([&] {
            differ = bandDifference(screenshot(shot), window, rulers);
            return differ == 0;
        }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << differ << " band pixels differ at " << testing::PrintToString(window);
}

} // namespace

// The band is dragged with the mouse in both modes: the frame ends where the pointer
// took it, and the rulers on screen show its new place, during the drag and after it.
TEST(FrameDrag, TheFrameFollowsTheMouseAndItsRulersShowTheNewPlace) {
    struct Case {
        const char* name;
        bool live;
        bool rulers;
        int steps; // one: a single jump that leaves the band at once
    } cases[] = {{"live-rulers", true, true, 10},
                 {"system-rulers", false, true, 10},
                 {"live-plain", true, false, 10},
                 {"system-plain", false, false, 10},
                 {"live-jump", true, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        writeStore(home.path(),
                   {{"UpdateRulers", c.live}, {"ShowRulers", c.rulers}, {"Left", 0}, {"Top", 0}});
        OrvProcess orv(home.path());
        ASSERT_TRUE(orv.start());
        const QRect start = windowGeometry(orv.frameWindow);
        ASSERT_EQ(start, QRect(256, 192, 512, 384));
        EXPECT_TRUE(bandShown(c.name, start, c.rulers));

        // On the top band, clear of the sizing border; then on in steps, pausing halfway.
        const QPoint grip = start.topLeft() + QPoint(200, border + 5);
        const QPoint whole = c.steps == 1 ? QPoint(150, 100) : QPoint(37, 23);
        mouseDrag(grip, whole, c.steps, 1, [&](int i, QPoint p) {
            if (2 * i != c.steps) return;
            const QRect mid = start.translated(p - grip);
            EXPECT_TRUE(standsAt(orv.frameWindow, mid));
            // Openbox tells a window it moved only when its move ends, so in system mode
            // the rulers catch up then.
            if (c.live) {
                EXPECT_TRUE(bandShown(QString(c.name) + "-during", mid, c.rulers))
                    << "during the drag";
            }
        });
        xDo({"mousemove", "--sync", "900", "700"}); // the pointer out of the way
        const QRect end = start.translated(whole);
        EXPECT_TRUE(standsAt(orv.frameWindow, end));
        EXPECT_TRUE(bandShown(QString(c.name) + "-after", end, c.rulers));
        if (c.rulers) { // the old coordinates are gone
            EXPECT_GT(bandDifference(screenshot(QString(c.name) + "-after"), start, c.rulers), 0);
        }
        orv.terminate();
        EXPECT_TRUE(orv.waitForExit());
    }
}

// The sizing border hands the resize to the window manager from the press's place, so
// the edge follows the pointer exactly, and the rulers are redrawn for the new size.
TEST(FrameDrag, TheSizingBorderResizesTheFrameFromThePress) {
    struct Case {
        const char* name;
        QPoint grip; // in the window
        QPoint by;
        QRect end;
    } cases[] = {{"bottom-right corner", {510, 382}, {64, 46}, {256, 192, 576, 430}},
                 {"left edge", {2, 100}, {-158, 30}, {98, 192, 670, 384}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        OrvProcess orv(home.path());
        ASSERT_TRUE(orv.start());
        const QRect start = windowGeometry(orv.frameWindow);
        ASSERT_EQ(start, QRect(256, 192, 512, 384));
        const QPoint grip = start.topLeft() + c.grip;
        mouseDrag(grip, c.by, 5);
        xDo({"mousemove", "--sync", "1000", "10"});
        EXPECT_TRUE(standsAt(orv.frameWindow, c.end));
        EXPECT_TRUE(bandShown(QString("resize-") + c.name, c.end, true));
        orv.terminate();
        EXPECT_TRUE(orv.waitForExit());
    }
}

// However fast the mouse reports its movements, every step of a live drag puts the
// pressed point of the band back under the pointer: after several sweeps there and back
// the frame is exactly where the pointer took it, on the screen, in its rulers and in
// the store.
TEST(FrameDrag, AFastLiveDragKeepsThePressedPointUnderThePointer) {
    struct Case {
        const char* name;
        QList<QPoint> steps; // one round, repeated
        int rounds;
    } cases[] = {{"one-pixel steps", {{1, 0}, {0, -1}}, 150}, {"three-pixel steps", {{-3, 2}}, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        writeStore(home.path(), {{"UpdateRulers", 1}, {"Left", 900}, {"Top", 500}});
        OrvProcess orv(home.path());
        ASSERT_TRUE(orv.start());
        QRect frame = windowGeometry(orv.frameWindow);
        ASSERT_EQ(frame, QRect(256, 192, 512, 384));
        for (int run = 0; run < 4; ++run) {
            const int sign = run % 2 ? -1 : 1;
            const QRect start = windowGeometry(orv.frameWindow);
            QList<QPoint> path{start.topLeft() + QPoint(200, border + 5)};
            for (int i = 0; i < c.rounds; ++i)
                for (QPoint step : c.steps)
                    path << path.last() + sign * step;
            mouseSweep(path);
            frame = start.translated(path.last() - path.first());
            EXPECT_TRUE(standsAt(orv.frameWindow, frame)) << "run " << run;
        }
        xDo({"mousemove", "--sync", "1010", "10"}); // the pointer out of the way
        EXPECT_TRUE(bandShown(QString("sweep-") + c.name, frame, true));
        orv.terminate();
        ASSERT_TRUE(orv.waitForExit());
        EXPECT_EQ(storedFrame(home.path()).topLeft(), frame.topLeft());
    }
}

// Openbox keeps part of every window on the screen: a wide frame dragged far to the
// left in live mode stops where openbox holds it, and the rulers and the store show
// that place. (Openbox's own move, in system mode, does not hold windows back.)
TEST(FrameDrag, WhereTheWindowManagerHoldsTheFrameIsWhereTheProgramSeesIt) {
    QTemporaryDir home;
    writeStore(home.path(), {{"Left", 900},
                             {"Top", 500},
                             {"CropLeft", 20},
                             {"CropTop", 200},
                             {"CropWidth", 1000},
                             {"CropHeight", 300}});
    OrvProcess orv(home.path());
    ASSERT_TRUE(orv.start());
    ASSERT_EQ(windowGeometry(orv.frameWindow), QRect(20, 200, 1000, 300));
    // Pressed 990 pixels from the frame's left edge and taken to the screen's left edge,
    // the frame would start at -990; openbox leaves 100 pixels on the screen.
    mouseDrag(QPoint(1010, 200 + border + 5), QPoint(-1010, 40), 20);
    const QRect held(-900, 240, 1000, 300);
    ASSERT_TRUE(standsAt(orv.frameWindow, held));
    xDo({"mousemove", "--sync", "500", "700"});
    EXPECT_TRUE(bandShown("held-by-the-window-manager", held, true));
    orv.terminate();
    ASSERT_TRUE(orv.waitForExit());
    EXPECT_EQ(storedFrame(home.path()).topLeft(), held.topLeft());
}

// Where the window manager or the window system does not put a window at its stored
// place, the program takes the place the window really has: the frame's rulers show
// it and both windows store it at exit.
TEST(FrameDrag, AStartPlaceTheWindowsDoNotGetIsNotKept) {
    struct Case {
        const char* name;
        int cropLeft, cropTop, left, top;
    } cases[] = {
        {"pulled onto the screen", -600, 50, -300, 450},
        // X coordinates are 16 bits wide: these would wrap round to (0, 20) and (600, 450).
        {"beyond the window system", INT_MIN, 20, 0x40000258, 450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        writeStore(
            home.path(),
            {{"CropLeft", c.cropLeft}, {"CropTop", c.cropTop}, {"Left", c.left}, {"Top", c.top}});
        OrvProcess orv(home.path());
        ASSERT_TRUE(orv.start());
        const QRect frame = windowGeometry(orv.frameWindow);
        const QRect remote = windowGeometry(orv.remoteWindow);
        ASSERT_NE(frame.topLeft(), QPoint(c.cropLeft, c.cropTop));
        ASSERT_NE(remote.topLeft(), QPoint(c.left, c.top));
        ASSERT_FALSE(frame.intersects(remote))
            << testing::PrintToString(frame) << " " << testing::PrintToString(remote);
        EXPECT_TRUE(bandShown(QString("start-") + c.name, frame, true));
        orv.terminate();
        ASSERT_TRUE(orv.waitForExit());
        EXPECT_EQ(storedFrame(home.path()).topLeft(), frame.topLeft());
        EXPECT_EQ(storedRemote(home.path()), remote.topLeft());
    }
}

// In system drag mode the window manager's move ends with the release of the button
// that started it, whichever that was; the frame then stays where it was let go.
TEST(FrameDrag, ASystemDragEndsWithTheReleaseOfItsOwnButton) {
    QTemporaryDir home;
    writeStore(home.path(), {{"UpdateRulers", 0}, {"Left", 900}, {"Top", 500}});
    OrvProcess orv(home.path());
    ASSERT_TRUE(orv.start());
    for (int button : {3, 2, 1}) {
        SCOPED_TRACE(button);
        const QRect start = windowGeometry(orv.frameWindow);
        const QPoint by = button % 2 ? QPoint(-60, 40) : QPoint(60, -40);
        mouseDrag(start.topLeft() + QPoint(200, border + 5), by, 5, button);
        const QRect end = start.translated(by);
        EXPECT_TRUE(standsAt(orv.frameWindow, end));
        xDo({"mousemove", "--sync", "1010", "10"}); // a released frame stays behind
        waitFor([] { return false; }, 500);         // time for a wrong move to show
        EXPECT_EQ(windowGeometry(orv.frameWindow), end);
        xDo({"click", "1"}); // ends a move that is still going on
    }
    orv.terminate();
    EXPECT_TRUE(orv.waitForExit());
}

// Desktops export Qt's scaling variables (KDE with display scaling sets
// QT_SCREEN_SCALE_FACTORS): the program keeps one unit per screen pixel, so both windows
// stand where and as large as stored, and the rulers count screen pixels. Qt's own options
// from a launcher are bad usage (CommandLineDesktop).
TEST(FrameDrag, QtsScalingVariablesLeaveOnePixelPerUnit) {
    struct Case {
        const char* name;
        QStringList environment;
    } cases[] = {
        {"scale-factor", {"QT_SCALE_FACTOR=1.5"}},
        {"screen-factors", {"QT_SCREEN_SCALE_FACTORS=1.5"}},
        {"all-variables",
         {"QT_ENABLE_HIGHDPI_SCALING=1", "QT_AUTO_SCREEN_SCALE_FACTOR=1", "QT_USE_PHYSICAL_DPI=1",
          "QT_SCALE_FACTOR=2"}},
    };
    const QRect remote(40, 30, 100, 260), frame(300, 250, 400, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        writeStore(home.path(), {{"Left", remote.x()},
                                 {"Top", remote.y()},
                                 {"CropLeft", frame.x()},
                                 {"CropTop", frame.y()},
                                 {"CropWidth", frame.width()},
                                 {"CropHeight", frame.height()}});
        OrvProcess orv(home.path());
        QProcessEnvironment env = orv.process().processEnvironment();
        for (const QString& variable : c.environment)
            env.insert(variable.section('=', 0, 0), variable.section('=', 1));
        orv.process().setProcessEnvironment(env);
        ASSERT_TRUE(orv.start());
        EXPECT_EQ(windowGeometry(orv.remoteWindow), remote);
        EXPECT_EQ(windowGeometry(orv.frameWindow), frame);
        EXPECT_TRUE(bandShown(QString("units-") + c.name, frame, true));
        orv.terminate();
        ASSERT_TRUE(orv.waitForExit());
        EXPECT_EQ(storedInteger(home.path(), "Left"), remote.x());
        EXPECT_EQ(storedInteger(home.path(), "CropLeft"), frame.x());
        EXPECT_EQ(storedInteger(home.path(), "CropWidth"), frame.width());
    }
}

} // namespace orv
