#include "desktop/Screen.h"
#include "frame/FrameGeometry.h"
#include "settings/IniFile.h"
#include "tests/support/TestSupport.h"
#include "tests/wayland/WaylandSupport.h"

#include <QFile>
#include <QJsonObject>
#include <QMouseEvent>
#include <QRegion>
#include <QRegularExpression>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

// sway frames the program's dialogs (a title bar and a border) only once they are mapped,
// and tells Qt nothing of that frame; every window must stand where an X window manager
// puts it all the same, its frame included. They run at 96 and at 144 dpi.

namespace {

const QRect Output(0, 0, 1280, 800);                 // the session's one output, with no panel
const QPoint Thumbnail = Remote + QPoint(50, 69);    // PaintBox1: (10, 29) 80 x 80
const QPoint PrintButton = Remote + QPoint(28, 127); // sbPrint: (10, 116) 36 x 22
const QPoint MenuButton = Remote + QPoint(72, 16);   // sbClose: (54, 5) 36 x 22

// The frame's hole: inside its sizing border and band, which grow with the density.
QRect hole() {
    const int ppi = platform::ScreenPixelsPerInch();
    const int inset = SizingBorderForPpi(ppi) + BandWidthForPpi(ppi);
    return Frame.adjusted(inset, inset, -inset, -inset);
}

QRect rectOf(const QJsonObject& node, const char* name) {
    const QJsonObject r = node.value(name).toObject();
    return QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(),
                 r.value("height").toInt());
}

// A window's outer rectangle as sway frames it: its node's "rect" leaves out the title bar.
QRect OuterRect(const QString& window) {
    const QJsonObject node = SwayNode(window);
    return rectOf(node, "rect").adjusted(0, -rectOf(node, "deco_rect").height(), 0, 0);
}

// Where the window asked to be put when it was mapped: WM_NORMAL_HINTS's position.
QPoint AskedPosition(const QString& window) {
    const QRegularExpressionMatch m =
        QRegularExpression("specified location: (-?\\d+), (-?\\d+)")
            .match(RunCommand("xprop", {"-id", window, "WM_NORMAL_HINTS"}));
    return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint(-1, -1);
}

QString cupsServer(const char* kind) {
    QFile f(QString(ORV_TEST_CUPSDIR "/%1/server").arg(kind));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
}

// Writes the print preview's settings file as the session's user would have it.
bool writePrintSettings(const QString& file, const QByteArray& text) {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return false;
    f.close();
    const passwd* user = getpwnam(SessionUser().toLocal8Bit().constData());
    return geteuid() != 0 ||
           (user && chown(QFile::encodeName(file).constData(), user->pw_uid, user->pw_gid) == 0);
}

class SwayWindows : public SessionTest {
protected:
    // Captures and waits until the picture of `size` is on the clipboard and the remote
    // control is back.
    void capture(SessionOrv& orv, QSize size) {
        SessionCopyText("none");
        ASSERT_TRUE(Pointer->click(CaptureButton));
        // The portal's round trip may take a while on a busy machine.
        ASSERT_TRUE(WaitFor([&] { return SessionPastedImage().size() == size; }, 15000))
            << "windows: " << testing::PrintToString(orv.windows(".*"));
        ASSERT_TRUE(WaitFor([&] { return IsViewable(orv.remoteWindow); }));
    }

    // The program's newest visible window titled `title`, once sway has it.
    static QString waitForWindow(SessionOrv& orv, const QString& title,
                                 const QStringList& besides = {}) {
        QString found;
        WaitFor([&] {
            QStringList windows = orv.windows(title);
            for (const QString& other : besides)
                windows.removeAll(other);
            found = windows.isEmpty() ? QString() : windows.last();
            return !found.isEmpty() && !SwayNode(found).isEmpty();
        });
        return found;
    }
};

bool centred(const QRect& r, const QRect& in) {
    return std::abs(r.center().x() - in.center().x()) <= 1 &&
           std::abs(r.center().y() - in.center().y()) <= 1;
}

} // namespace

// A double click on the thumbnail, as fast as a hand, opens the viewer centred on the screen
// with sway's title bar and border: the hole's picture at 1:1, and a picture of the whole
// screen in scroll bars with the whole window, status bar included, on the screen.
TEST_F(SwayWindows, TheViewerStandsCentredAndWholeOnTheScreen) {
    for (const bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "hole");
        SessionOrv orv;
        ASSERT_NO_FATAL_FAILURE(start(orv));
        if (fullScreen) {
            ASSERT_TRUE(Pointer->click(FullScreenButton));
            ASSERT_TRUE(WaitFor([&] { return !IsViewable(orv.frameWindow); }));
        }
        ASSERT_NO_FATAL_FAILURE(capture(orv, fullScreen ? Output.size() : hole().size()));
        const QImage captured = SessionPastedImage();
        ASSERT_TRUE(Pointer->click(Thumbnail));
        Pointer->press();
        Pointer->release();
        const QString viewer = waitForWindow(orv, "^ORV! View$");
        ASSERT_FALSE(viewer.isEmpty());

        QRect outer, client;
        const bool placed = WaitFor([&] {
            outer = OuterRect(viewer);
            client = WindowGeometry(viewer);
            return Output.contains(outer) && centred(outer, Output) && outer.contains(client) &&
                   outer != client;
        });
        EXPECT_TRUE(placed) << "outer " << testing::PrintToString(outer) << ", client "
                            << testing::PrintToString(client);
        if (!fullScreen) {
            EXPECT_EQ(client.width(), hole().width() + 2);
            EXPECT_GT(client.height(), hole().height() + 2); // and the status bar
            continue;
        }
        EXPECT_EQ(outer, Output);
        // The picture at 1:1 from the client area's corner, the status bar below it.
        Pointer->moveTo(client.center());
        EXPECT_TRUE(WaitFor([&] {
            const QImage screen = Screen();
            return DifferentPixels(screen.copy(QRect(client.topLeft(), QSize(200, 200))),
                                   captured.copy(0, 0, 200, 200)) == 0 &&
                   DifferentPixels(screen.copy(client.left(), client.bottom() - 9, 200, 10),
                                   captured.copy(0, client.height() - 10, 200, 10)) > 1000;
        }));
    }
}

// A message box stands centred on the screen, as on X11, its title bar above.
TEST_F(SwayWindows, AMessageBoxStandsCentred) {
    const QString noPrinters = cupsServer("none");
    ASSERT_FALSE(noPrinters.isEmpty());
    SessionOrv orv({"CUPS_SERVER=" + noPrinters});
    ASSERT_NO_FATAL_FAILURE(start(orv));
    ASSERT_NO_FATAL_FAILURE(capture(orv, hole().size()));
    ASSERT_TRUE(Pointer->click(PrintButton));
    const QString box = waitForWindow(orv, "^Orvilo!$", {orv.remoteWindow});
    ASSERT_FALSE(box.isEmpty());
    QRect client, outer;
    EXPECT_TRUE(WaitFor([&] {
        client = WindowGeometry(box);
        outer = OuterRect(box);
        return centred(client, Output) && Output.contains(outer) && outer.contains(client);
    })) << "client "
        << testing::PrintToString(client) << ", outer " << testing::PrintToString(outer);
    XDo({"windowactivate", "--sync", box});
    XDo({"key", "Return"});
    EXPECT_TRUE(WaitFor([&] { return !IsViewable(box); }));
}

// The dialogs' client areas stand where they asked, as an X window manager puts them: the
// preferences centred on the screen, the about box over the remote control, each in sway's
// frame; the print preview's frame at its stored place, which it stores again unchanged.
TEST_F(SwayWindows, TheDialogsStandWhereTheyAsked) {
    {
        SCOPED_TRACE("preferences");
        SessionOrv orv;
        ASSERT_NO_FATAL_FAILURE(start(orv));
        ASSERT_TRUE(Pointer->click(PreferencesButton));
        const QString dialog = waitForWindow(orv, "^ORV! Preferences$");
        ASSERT_FALSE(dialog.isEmpty());
        // sway centres it itself a moment before it is put in place.
        QRect client;
        EXPECT_TRUE(WaitFor([&] {
            client = WindowGeometry(dialog);
            return client.topLeft() == AskedPosition(dialog);
        })) << testing::PrintToString(client);
        EXPECT_TRUE(centred(client, Output)) << testing::PrintToString(client);
        EXPECT_TRUE(Output.contains(OuterRect(dialog)));
    }
    {
        SCOPED_TRACE("about box");
        SessionOrv orv;
        ASSERT_NO_FATAL_FAILURE(start(orv));
        ASSERT_TRUE(Pointer->click(MenuButton));
        QString menu; // a pop-up with no title, not sway's
        ASSERT_TRUE(WaitFor([&] {
            const QStringList menus = orv.windows("^$");
            menu = menus.isEmpty() ? QString() : menus.first();
            return !menu.isEmpty();
        }));
        const QPoint about(20, platform::ScaleToPpi(33, platform::ScreenPixelsPerInch()));
        ASSERT_TRUE(Pointer->click(WindowGeometry(menu).topLeft() + about)); // the second item
        const QString box = waitForWindow(orv, "^About ");
        ASSERT_FALSE(box.isEmpty());
        QRect client;
        EXPECT_TRUE(WaitFor([&] {
            client = WindowGeometry(box);
            return client.topLeft() == AskedPosition(box) && Output.contains(OuterRect(box));
        })) << testing::PrintToString(client);
        EXPECT_TRUE(client.intersects(QRect(Remote, QSize(100, 260))));
    }
    {
        SCOPED_TRACE("print preview");
        const QString letter = cupsServer("letter");
        ASSERT_FALSE(letter.isEmpty());
        SessionOrv orv({"CUPS_SERVER=" + letter});
        ASSERT_NO_FATAL_FAILURE(start(orv));
        ASSERT_NO_FATAL_FAILURE(capture(orv, hole().size()));
        const QString ini = orv.home() + "/Quenmark/orv.ini";
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(
                writePrintSettings(ini, "[Print]\nLeft=100\nTop=80\nWidth=600\nHeight=600\n"));
            ASSERT_TRUE(Pointer->click(PrintButton));
            const QString preview = waitForWindow(orv, "^ORV! Print Preview$");
            ASSERT_FALSE(preview.isEmpty());
            QRect outer;
            EXPECT_TRUE(WaitFor([&] {
                outer = OuterRect(preview);
                return outer.topLeft() == QPoint(100, 80);
            })) << testing::PrintToString(outer);
            // The size is counted in a frame of 4-pixel borders and a 19-pixel caption.
            EXPECT_EQ(WindowGeometry(preview).size(), QSize(600 - 8, 600 - 27));
            XDo({"windowactivate", "--sync", preview});
            XDo({"key", "Escape"});
            ASSERT_TRUE(WaitFor([&] { return !IsViewable(preview); }));
            // Stored on the way out, with the settings the file lacked.
            ASSERT_TRUE(
                WaitFor([&] { return TIniFile(ini).ReadInteger("Print", "Inches", -1) != -1; }));
            const TIniFile stored(ini);
            EXPECT_EQ(QRect(stored.ReadInteger("Print", "Left", -1),
                            stored.ReadInteger("Print", "Top", -1),
                            stored.ReadInteger("Print", "Width", -1),
                            stored.ReadInteger("Print", "Height", -1)),
                      QRect(100, 80, 600, 600));
        }
    }
}

namespace {

// A window beneath the program that records the presses it receives. sway tiles it over
// the whole screen, under the program's floating windows.
class PressRecorder : public QWidget {
public:
    QList<QPoint> Presses;

protected:
    void mousePressEvent(QMouseEvent* e) override { Presses << e->globalPosition().toPoint(); }
};

// The tests that only the session at 144 dpi runs: at 96 the Wayland desktop tests check
// the same.
class SwayDensity : public SwayWindows {};

} // namespace

// The frame's sizing border and band grow with the density: the frame stands at its stored
// place and size all the same, its hole, inside the wider band, shows the native desktop
// pixel for pixel and lets clicks through to the window beneath, and Capture takes the
// desktop under it.
TEST_F(SwayDensity, TheFrameAndItsHoleFollowTheDensity) {
    ASSERT_EQ(platform::ScreenPixelsPerInch(), 144) << "the session at 144 dpi runs this";
    const QRect hole = ::hole();
    const QImage desktop = Background();
    SessionOrv orv;
    ASSERT_NO_FATAL_FAILURE(start(orv));
    EXPECT_TRUE(WaitFor([&] { return ShownRect(orv.frameWindow) == Frame; }))
        << testing::PrintToString(ShownRect(orv.frameWindow));
    EXPECT_EQ(WindowGeometry(orv.frameWindow), Frame);
    Pointer->moveTo({1270, 10}, false); // where nothing is compared
    // The ring round the hole is the band's innermost pixels, not the desktop.
    const QRegion ring = QRegion(hole.adjusted(-1, -1, 1, 1)) - QRegion(hole);
    int inHole = -1, ringLikeDesktop = -1;
    EXPECT_TRUE(WaitFor([&] {
        const QImage screen = Screen();
        inHole = DifferentPixels(screen.copy(hole), desktop.copy(hole));
        ringLikeDesktop = 0;
        for (const QRect& r : ring)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    ringLikeDesktop += screen.pixel(x, y) == desktop.pixel(x, y);
        return inHole == 0 && ringLikeDesktop < 20;
    })) << inHole
        << " pixels of the hole differ from the desktop, " << ringLikeDesktop
        << " round it are the desktop's";

    ASSERT_NO_FATAL_FAILURE(capture(orv, hole.size()));
    EXPECT_EQ(DifferentPixels(SessionPastedImage(), desktop.copy(hole)), 0);

    PressRecorder beneath;
    beneath.setWindowTitle("beneath");
    beneath.show();
    ASSERT_TRUE(WaitFor([&] {
        return beneath.windowHandle()->isExposed() &&
               ShownRect(QString::number(beneath.winId())) == Output;
    }));
    for (QPoint p : {hole.topLeft(), hole.bottomRight(), hole.center()}) {
        beneath.Presses.clear();
        ASSERT_TRUE(Pointer->click(p));
        EXPECT_TRUE(WaitFor([&] { return beneath.Presses == QList<QPoint>{p}; }))
            << "at " << testing::PrintToString(p) << ": "
            << testing::PrintToString(beneath.Presses);
    }
    for (QPoint p : {hole.topLeft() - QPoint(1, 1), hole.bottomRight() + QPoint(1, 1)}) {
        beneath.Presses.clear();
        ASSERT_TRUE(Pointer->click(p));
        WaitFor([&] { return !beneath.Presses.isEmpty(); }, 500);
        EXPECT_TRUE(beneath.Presses.isEmpty()) << "the band at " << testing::PrintToString(p);
    }
}
