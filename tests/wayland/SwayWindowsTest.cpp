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

namespace orv {

// sway frames the program's dialogs (a title bar and a border) only once they are mapped,
// and tells Qt nothing of that frame; every window must stand where an X window manager
// puts it all the same, its frame included. They run at 96 and at 144 dpi; CentredWindows
// runs on GNOME and KDE too.

namespace {

const QRect output(0, 0, 1280, 800);                 // the session's one output, with no panel
const QPoint thumbnail = remote + QPoint(50, 69);    // thumbnail: (10, 29) 80 x 80
const QPoint printButton = remote + QPoint(28, 127); // printButton: (10, 116) 36 x 22
const QPoint menuButton = remote + QPoint(72, 16);   // closeButton: (54, 5) 36 x 22

// The frame's hole: inside its sizing border and band, which grow with the density.
QRect hole() {
    const int ppi = screenPixelsPerInch();
    const int inset = sizingBorderForPpi(ppi) + bandWidthForPpi(ppi);
    return frame.adjusted(inset, inset, -inset, -inset);
}

QRect rectOf(const QJsonObject& node, const char* name) {
    const QJsonObject r = node.value(name).toObject();
    return QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(),
                 r.value("height").toInt());
}

// The numbers of an X property as xprop prints them ("NAME(TYPE) = 1, 2, 3").
QList<int> xNumbers(const QStringList& args) {
    const QString out = runCommand("xprop", args);
    QList<int> numbers;
    const int equals = out.indexOf(QLatin1Char('='));
    if (equals < 0) return numbers;
    for (const QString& n : out.mid(equals + 1).split(QLatin1Char(','))) {
        bool ok = false;
        const int v = n.trimmed().toInt(&ok);
        if (ok) numbers.append(v);
    }
    return numbers;
}

// A window's outer rectangle as the compositor frames it: sway's node's "rect" leaves out
// the title bar; mutter and kwin say their frame in _NET_FRAME_EXTENTS.
QRect outerRect(const QString& window) {
    if (!onSway()) {
        const QList<int> e = xNumbers({"-id", window, "_NET_FRAME_EXTENTS"}); // l, r, t, b
        const QRect client = windowGeometry(window);
        return e.size() == 4 ? client.adjusted(-e[0], -e[2], e[1], e[3]) : client;
    }
    const QJsonObject node = swayNode(window);
    return rectOf(node, "rect").adjusted(0, -rectOf(node, "deco_rect").height(), 0, 0);
}

// The screen less the desktop's panels (GNOME's top bar), as the program reads it: the
// whole output where the window manager says nothing (sway).
QRect workArea() {
    const QList<int> a = xNumbers({"-root", "_NET_WORKAREA"});
    return a.size() >= 4 ? QRect(a[0], a[1], a[2], a[3]) : output;
}

// Where the window asked to be put when it was mapped: WM_NORMAL_HINTS's position.
QPoint askedPosition(const QString& window) {
    const QRegularExpressionMatch m =
        QRegularExpression("specified location: (-?\\d+), (-?\\d+)")
            .match(runCommand("xprop", {"-id", window, "WM_NORMAL_HINTS"}));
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
    const passwd* user = getpwnam(sessionUser().toLocal8Bit().constData());
    return geteuid() != 0 ||
           (user && chown(QFile::encodeName(file).constData(), user->pw_uid, user->pw_gid) == 0);
}

class SwayWindows : public SessionTest {
protected:
    // Captures and waits until the picture of `size` is on the clipboard and the remote
    // control is back.
    void capture(SessionOrv& orv, QSize size) {
        sessionCopyText("none");
        ASSERT_TRUE(m_pointer->click(captureButton));
        // The portal's round trip may take a while on a busy machine.
        ASSERT_TRUE(waitFor([&] { return sessionPastedImage().size() == size; }, 15000))
            << "windows: " << testing::PrintToString(orv.windows(".*"));
        ASSERT_TRUE(waitFor([&] { return isViewable(orv.remoteWindow); }));
    }

    // The program's newest visible window titled `title`, once sway has it.
    static QString waitForWindow(SessionOrv& orv, const QString& title,
                                 const QStringList& besides = {}) {
        QString found;
        waitFor([&] {
            QStringList windows = orv.windows(title);
            for (const QString& other : besides)
                windows.removeAll(other);
            found = windows.isEmpty() ? QString() : windows.last();
            return !found.isEmpty() && (!onSway() || !swayNode(found).isEmpty());
        });
        return found;
    }
};

// The same in every session: on GNOME and KDE the compositor is XWayland's window manager,
// which places the dialogs itself.
class CentredWindows : public SwayWindows {};

bool centred(const QRect& r, const QRect& in) {
    return std::abs(r.center().x() - in.center().x()) <= 1 &&
           std::abs(r.center().y() - in.center().y()) <= 1;
}

} // namespace

// A double click on the thumbnail, as fast as a hand, opens the viewer centred on the screen
// less its panels, in the compositor's title bar and border: the hole's picture at 1:1, and a
// picture of the whole screen in scroll bars with the whole window, status bar included, on
// the screen. It is modal and the remote control owns it, which must not put it there (as
// GNOME attaches a modal dialog to its owner).
TEST_F(CentredWindows, TheViewerStandsCentredAndWholeOnTheScreen) {
    const QRect area = workArea();
    for (const bool fullScreen : {false, true}) {
        SCOPED_TRACE(fullScreen ? "full screen" : "hole");
        SessionOrv orv;
        ASSERT_NO_FATAL_FAILURE(start(orv));
        if (fullScreen) {
            ASSERT_TRUE(m_pointer->click(fullScreenButton));
            ASSERT_TRUE(waitFor([&] { return !isViewable(orv.frameWindow); }));
        }
        ASSERT_NO_FATAL_FAILURE(capture(orv, fullScreen ? output.size() : hole().size()));
        const QImage captured = sessionPastedImage();
        ASSERT_TRUE(m_pointer->click(thumbnail));
        m_pointer->press();
        m_pointer->release();
        const QString viewer = waitForWindow(orv, "^ORV! View$");
        ASSERT_FALSE(viewer.isEmpty());

        QRect outer, client;
        const bool placed = waitFor([&] {
            outer = outerRect(viewer);
            client = windowGeometry(viewer);
            return area.contains(outer) && centred(outer, area) && outer.contains(client) &&
                   outer != client;
        });
        EXPECT_TRUE(placed) << "outer " << testing::PrintToString(outer) << ", client "
                            << testing::PrintToString(client) << " in "
                            << testing::PrintToString(area);
        if (!fullScreen) {
            EXPECT_EQ(client.width(), hole().width() + 2);
            EXPECT_GT(client.height(), hole().height() + 2); // and the status bar
            continue;
        }
        EXPECT_EQ(outer, area);
        // The picture at 1:1 from the client area's corner, the status bar below it.
        m_pointer->moveTo(client.center());
        EXPECT_TRUE(waitFor([&] {
            const QImage screen = grabScreen();
            return differentPixels(screen.copy(QRect(client.topLeft(), QSize(200, 200))),
                                   captured.copy(0, 0, 200, 200)) == 0 &&
                   differentPixels(screen.copy(client.left(), client.bottom() - 9, 200, 10),
                                   captured.copy(0, client.height() - 10, 200, 10)) > 1000;
        }));
    }
}

// The preferences and a message box stand centred, their title bars above, not over the
// remote control that owns them: the preferences' client area on the screen, as on X11, the
// box on the screen less its panels, as Qt reads it.
TEST_F(CentredWindows, TheDialogsStandCentredOnTheScreen) {
    const struct {
        const char* name;
        QPoint button;
        const char* title;
        bool onWorkArea;
    } cases[] = {
        {"preferences", preferencesButton, "^ORV! Preferences$", false},
        {"message box", printButton, "^Orvilo!$", true},
    };
    const QString noPrinters = cupsServer("none");
    ASSERT_FALSE(noPrinters.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionOrv orv({"CUPS_SERVER=" + noPrinters});
        ASSERT_NO_FATAL_FAILURE(start(orv));
        // The print button asks for a capture to print first.
        if (c.button == printButton) {
            ASSERT_NO_FATAL_FAILURE(capture(orv, hole().size()));
        }
        ASSERT_TRUE(m_pointer->click(c.button));
        const QString dialog = waitForWindow(orv, c.title, {orv.remoteWindow});
        ASSERT_FALSE(dialog.isEmpty());
        const QRect area = c.onWorkArea ? workArea() : output;
        QRect client, outer;
        EXPECT_TRUE(waitFor([&] {
            client = windowGeometry(dialog);
            outer = outerRect(dialog);
            return centred(client, area) && output.contains(outer) && outer.contains(client) &&
                   outer.top() < client.top();
        })) << "client "
            << testing::PrintToString(client) << ", outer " << testing::PrintToString(outer)
            << " in " << testing::PrintToString(area);
        xDo({"windowactivate", "--sync", dialog});
        xDo({"key", "Escape"});
        EXPECT_TRUE(waitFor([&] { return !isViewable(dialog); }));
    }
}

// The dialogs' client areas stand where they asked, as an X window manager puts them: the
// preferences centred on the screen, the about box over the remote control, each in sway's
// frame; the print preview's frame at its stored place, which it stores again unchanged.
TEST_F(SwayWindows, TheDialogsStandWhereTheyAsked) {
    {
        SCOPED_TRACE("preferences");
        SessionOrv orv;
        ASSERT_NO_FATAL_FAILURE(start(orv));
        ASSERT_TRUE(m_pointer->click(preferencesButton));
        const QString dialog = waitForWindow(orv, "^ORV! Preferences$");
        ASSERT_FALSE(dialog.isEmpty());
        // sway centres it itself a moment before it is put in place.
        QRect client;
        EXPECT_TRUE(waitFor([&] {
            client = windowGeometry(dialog);
            return client.topLeft() == askedPosition(dialog);
        })) << testing::PrintToString(client);
        EXPECT_TRUE(centred(client, output)) << testing::PrintToString(client);
        EXPECT_TRUE(output.contains(outerRect(dialog)));
    }
    {
        SCOPED_TRACE("about box");
        SessionOrv orv;
        ASSERT_NO_FATAL_FAILURE(start(orv));
        ASSERT_TRUE(m_pointer->click(menuButton));
        QString menu; // a pop-up with no title, not sway's
        ASSERT_TRUE(waitFor([&] {
            const QStringList menus = orv.windows("^$");
            menu = menus.isEmpty() ? QString() : menus.first();
            return !menu.isEmpty();
        }));
        const QPoint about(20, scaleToPpi(33, screenPixelsPerInch()));
        ASSERT_TRUE(m_pointer->click(windowGeometry(menu).topLeft() + about)); // the second item
        const QString box = waitForWindow(orv, "^About ");
        ASSERT_FALSE(box.isEmpty());
        QRect client;
        EXPECT_TRUE(waitFor([&] {
            client = windowGeometry(box);
            return client.topLeft() == askedPosition(box) && output.contains(outerRect(box));
        })) << testing::PrintToString(client);
        EXPECT_TRUE(client.intersects(QRect(remote, QSize(100, 260))));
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
            ASSERT_TRUE(m_pointer->click(printButton));
            const QString preview = waitForWindow(orv, "^ORV! Print Preview$");
            ASSERT_FALSE(preview.isEmpty());
            QRect outer;
            EXPECT_TRUE(waitFor([&] {
                outer = outerRect(preview);
                return outer.topLeft() == QPoint(100, 80);
            })) << testing::PrintToString(outer);
            // The size is counted in a frame of 4-pixel borders and a 19-pixel caption.
            EXPECT_EQ(windowGeometry(preview).size(), QSize(600 - 8, 600 - 27));
            xDo({"windowactivate", "--sync", preview});
            xDo({"key", "Escape"});
            ASSERT_TRUE(waitFor([&] { return !isViewable(preview); }));
            // Stored on the way out, with the settings the file lacked.
            ASSERT_TRUE(
                waitFor([&] { return IniFile(ini).readInteger("Print", "Inches", -1) != -1; }));
            const IniFile stored(ini);
            EXPECT_EQ(QRect(stored.readInteger("Print", "Left", -1),
                            stored.readInteger("Print", "Top", -1),
                            stored.readInteger("Print", "Width", -1),
                            stored.readInteger("Print", "Height", -1)),
                      QRect(100, 80, 600, 600));
        }
    }
}

namespace {

// A window beneath the program that records the presses it receives. sway tiles it over
// the whole screen, under the program's floating windows.
class PressRecorder : public QWidget {
public:
    QList<QPoint> presses;

protected:
    void mousePressEvent(QMouseEvent* e) override { presses << e->globalPosition().toPoint(); }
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
    ASSERT_EQ(screenPixelsPerInch(), 144) << "the session at 144 dpi runs this";
    const QRect hole = orv::hole();
    const QImage desktop = background();
    SessionOrv orv;
    ASSERT_NO_FATAL_FAILURE(start(orv));
    EXPECT_TRUE(waitFor([&] { return shownRect(orv.frameWindow) == frame; }))
        << testing::PrintToString(shownRect(orv.frameWindow));
    EXPECT_EQ(windowGeometry(orv.frameWindow), frame);
    m_pointer->moveTo({1270, 10}, false); // where nothing is compared
    // The ring round the hole is the band's innermost pixels, not the desktop.
    const QRegion ring = QRegion(hole.adjusted(-1, -1, 1, 1)) - QRegion(hole);
    int inHole = -1, ringLikeDesktop = -1;
    EXPECT_TRUE(waitFor([&] {
        const QImage screen = grabScreen();
        inHole = differentPixels(screen.copy(hole), desktop.copy(hole));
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
    EXPECT_EQ(differentPixels(sessionPastedImage(), desktop.copy(hole)), 0);

    PressRecorder beneath;
    beneath.setWindowTitle("beneath");
    beneath.show();
    ASSERT_TRUE(waitFor([&] {
        return beneath.windowHandle()->isExposed() &&
               shownRect(QString::number(beneath.winId())) == output;
    }));
    for (QPoint p : {hole.topLeft(), hole.bottomRight(), hole.center()}) {
        beneath.presses.clear();
        ASSERT_TRUE(m_pointer->click(p));
        EXPECT_TRUE(waitFor([&] { return beneath.presses == QList<QPoint>{p}; }))
            << "at " << testing::PrintToString(p) << ": "
            << testing::PrintToString(beneath.presses);
    }
    for (QPoint p : {hole.topLeft() - QPoint(1, 1), hole.bottomRight() + QPoint(1, 1)}) {
        beneath.presses.clear();
        ASSERT_TRUE(m_pointer->click(p));
        waitFor([&] { return !beneath.presses.isEmpty(); }, 500);
        EXPECT_TRUE(beneath.presses.isEmpty()) << "the band at " << testing::PrintToString(p);
    }
}

// sway hands an X client's clipboard to Wayland programs only from a focused X window, and
// orv capture shows none: with --clipboard it says so and leaves the clipboard alone,
// rather than report a success that Wayland programs never see.
TEST_F(SwayWindows, CaptureToTheClipboardSaysWhyItCannotReachWaylandPrograms) {
    sessionCopyText("before");
    SessionFolder out;
    QProcessEnvironment home;
    home.insert("HOME", out.path());
    QProcess orv;
    prepareInSession(orv, ORV_BINARY, {"capture", "--full-screen", "--clipboard"}, home);
    orv.start();
    ASSERT_TRUE(orv.waitForFinished(30000));
    EXPECT_EQ(orv.exitCode(), 1);
    const QByteArray err = orv.readAllStandardError();
    EXPECT_TRUE(err.startsWith("orv: under sway Wayland programs take the clipboard only from a "
                               "focused window"))
        << err.toStdString();
    EXPECT_EQ(pastedText(), "before");
}

} // namespace orv
