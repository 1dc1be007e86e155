#include "frame/Rulers.h"
#include "platform/Canvas.h"
#include "platform/Screen.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <gtest/gtest.h>

namespace {
// At 96 pixels per inch: the band and the frame's own sizing border.
const int Band = 12, Border = 4;

// The stud as the frame makes it, in this palette's colours.
QImage Stud(const QPalette& pal) {
    const char* rows[] = {"FHHF", "HFFS", "HFFS", "FSSF"};
    QImage stud(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const char c = rows[y % 4][x % 4];
            stud.setPixelColor(x, y,
                               pal.color(c == 'H'   ? QPalette::Light
                                         : c == 'S' ? QPalette::Dark
                                                    : QPalette::Button));
        }
    return stud;
}

// The band of a frame whose window is at `window`, as the painting function makes it.
QImage ExpectedBand(QRect window, bool rulers) {
    const QPalette pal = qGuiApp->palette();
    const RulerFrame f{window.width() - 2 * Border, window.height() - 2 * Border, Band,
                       window.x() + Border, window.y() + Border};
    QImage image(f.W, f.H, QImage::Format_RGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    TCanvas canvas(p, platform::ScreenPixelsPerInch());
    PaintBand(canvas, f, rulers,
              {pal.color(QPalette::Button), pal.color(QPalette::Dark), pal.color(QPalette::Light)},
              Stud(pal));
    return image;
}

// A screenshot of the whole screen, kept in the test X server's folder for a look.
QImage Screenshot(const QString& name) {
    const QString file = QStringLiteral(ORV_TEST_XDIR "/%1.png").arg(name);
    RunCommand(QStringLiteral("import"), {"-window", "root", file});
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// How many pixels of the frame's band on screen differ from the band painted off-screen
// for the frame's place.
int BandDifference(const QImage& screen, QRect window, bool rulers) {
    const QImage band = ExpectedBand(window, rulers);
    const QPoint client = window.topLeft() + QPoint(Border, Border);
    int differ = 0;
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x) {
            const bool inBand =
                x < Band || y < Band || x >= band.width() - Band || y >= band.height() - Band;
            if (inBand && screen.pixel(client + QPoint(x, y)) != band.pixel(x, y)) ++differ;
        }
    return differ;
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
        QDir().mkpath(home.path() + "/Quenmark");
        QFile store(home.path() + "/Quenmark/orv.reg");
        ASSERT_TRUE(store.open(QIODevice::WriteOnly));
        store.write(QString("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quenmark\\Orvilo!]\n"
                            "\"UpdateRulers\"=dword:0000000%1\n\"ShowRulers\"=dword:0000000%2\n"
                            "\"Left\"=dword:00000000\n\"Top\"=dword:00000000\n")
                        .arg(int(c.live))
                        .arg(int(c.rulers))
                        .toLatin1());
        store.close();
        OrvProcess orv(home.path());
        ASSERT_TRUE(orv.start());
        const QRect start = WindowGeometry(orv.frameWindow);
        ASSERT_EQ(start, QRect(256, 192, 512, 384));
        EXPECT_TRUE(
            WaitFor([&] { return BandDifference(Screenshot(c.name), start, c.rulers) == 0; }));

        // On the top band, clear of the sizing border; then on in steps, pausing halfway.
        const QPoint grip = start.topLeft() + QPoint(200, Border + 5);
        const QPoint whole = c.steps == 1 ? QPoint(150, 100) : QPoint(37, 23);
        MouseDrag(grip, whole, c.steps, 1, [&](int i, QPoint p) {
            if (2 * i != c.steps) return;
            const QRect mid = start.translated(p - grip);
            EXPECT_TRUE(WaitFor([&] { return WindowGeometry(orv.frameWindow) == mid; }));
            // Openbox tells a window it moved only when its move ends, so in system mode
            // the rulers catch up then.
            if (c.live) {
                EXPECT_TRUE(WaitFor([&] {
                    return BandDifference(Screenshot(QString(c.name) + "-during"), mid, c.rulers) ==
                           0;
                })) << "during the drag";
            }
        });
        XDo({"mousemove", "--sync", "900", "700"}); // the pointer out of the way
        const QRect end = start.translated(whole);
        EXPECT_TRUE(WaitFor([&] { return WindowGeometry(orv.frameWindow) == end; }))
            << "ended at " << WindowGeometry(orv.frameWindow).x() << ","
            << WindowGeometry(orv.frameWindow).y();
        int differ = -1;
        EXPECT_TRUE(WaitFor([&] {
            differ = BandDifference(Screenshot(QString(c.name) + "-after"), end, c.rulers);
            return differ == 0;
        })) << differ
            << " band pixels differ";
        if (c.rulers) { // the old coordinates are gone
            EXPECT_GT(BandDifference(Screenshot(QString(c.name) + "-after"), start, c.rulers), 0);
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
        const QRect start = WindowGeometry(orv.frameWindow);
        ASSERT_EQ(start, QRect(256, 192, 512, 384));
        const QPoint grip = start.topLeft() + c.grip;
        MouseDrag(grip, c.by, 5);
        XDo({"mousemove", "--sync", "1000", "10"});
        EXPECT_TRUE(WaitFor([&] { return WindowGeometry(orv.frameWindow) == c.end; }))
            << "ended at " << WindowGeometry(orv.frameWindow).x() << ","
            << WindowGeometry(orv.frameWindow).y() << " " << WindowGeometry(orv.frameWindow).width()
            << "x" << WindowGeometry(orv.frameWindow).height();
        int differ = -1;
        EXPECT_TRUE(WaitFor([&] {
            differ = BandDifference(Screenshot(QString("resize-") + c.name), c.end, true);
            return differ == 0;
        })) << differ
            << " band pixels differ";
        orv.terminate();
        EXPECT_TRUE(orv.waitForExit());
    }
}

// Desktops export Qt's scaling variables (KDE with display scaling sets
// QT_SCREEN_SCALE_FACTORS) and a launcher may pass Qt's own options: the program keeps
// one unit per screen pixel, so both windows stand where and as large as stored, and the
// rulers count screen pixels.
TEST(FrameDrag, QtsScalingVariablesAndOptionsLeaveOnePixelPerUnit) {
    struct Case {
        const char* name;
        QStringList environment;
        QStringList arguments;
    } cases[] = {
        {"scale-factor", {"QT_SCALE_FACTOR=1.5"}, {}},
        {"screen-factors", {"QT_SCREEN_SCALE_FACTORS=1.5"}, {}},
        {"all-variables",
         {"QT_ENABLE_HIGHDPI_SCALING=1", "QT_AUTO_SCREEN_SCALE_FACTOR=1", "QT_USE_PHYSICAL_DPI=1",
          "QT_SCALE_FACTOR=2"},
         {}},
        {"qt-options", {}, {"-qwindowgeometry", "300x300+10+10", "-reverse", "-style", "fusion"}},
    };
    const QRect remote(40, 30, 100, 260), frame(300, 250, 400, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        QDir().mkpath(home.path() + "/Quenmark");
        QFile store(home.path() + "/Quenmark/orv.reg");
        ASSERT_TRUE(store.open(QIODevice::WriteOnly));
        store.write(
            QString("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quenmark\\Orvilo!]\n"
                    "\"Left\"=dword:%1\n\"Top\"=dword:%2\n\"CropLeft\"=dword:%3\n"
                    "\"CropTop\"=dword:%4\n\"CropWidth\"=dword:%5\n\"CropHeight\"=dword:%6\n")
                .arg(remote.x(), 8, 16, QChar('0'))
                .arg(remote.y(), 8, 16, QChar('0'))
                .arg(frame.x(), 8, 16, QChar('0'))
                .arg(frame.y(), 8, 16, QChar('0'))
                .arg(frame.width(), 8, 16, QChar('0'))
                .arg(frame.height(), 8, 16, QChar('0'))
                .toLatin1());
        store.close();
        OrvProcess orv(home.path());
        QProcessEnvironment env = orv.process().processEnvironment();
        for (const QString& variable : c.environment)
            env.insert(variable.section('=', 0, 0), variable.section('=', 1));
        orv.process().setProcessEnvironment(env);
        orv.process().setArguments(c.arguments);
        ASSERT_TRUE(orv.start());
        EXPECT_EQ(WindowGeometry(orv.remoteWindow), remote);
        EXPECT_EQ(WindowGeometry(orv.frameWindow), frame);
        int differ = -1;
        EXPECT_TRUE(WaitFor([&] {
            differ = BandDifference(Screenshot(QString("units-") + c.name), frame, true);
            return differ == 0;
        })) << differ
            << " band pixels differ";
        orv.terminate();
        ASSERT_TRUE(orv.waitForExit());
        EXPECT_EQ(StoredInteger(home.path(), "Left"), remote.x());
        EXPECT_EQ(StoredInteger(home.path(), "CropLeft"), frame.x());
        EXPECT_EQ(StoredInteger(home.path(), "CropWidth"), frame.width());
    }
}
