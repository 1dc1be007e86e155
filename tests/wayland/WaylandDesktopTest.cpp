#include "desktop/Screen.h"
#include "tests/support/BandSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/wayland/WaylandSupport.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <xcb/xcb.h>

namespace orv {

namespace {

QString num(qint64 v) {
    return QString::number(v);
}

// The frame's sizing border and band at 96 pixels per inch.
const int border = 4, inset = 4 + 12;

class WaylandDesktop : public SessionTest {
protected:
    static inline const QRect m_hole = frame.adjusted(inset, inset, -inset, -inset);

    // Waits until the clipboard holds a picture of `size`, as the session's clients paste it:
    // long enough for a portal round trip and the PNG on a loaded machine.
    static QImage waitForPastedImage(QSize size) {
        QImage pasted;
        waitFor(
            [&] {
                pasted = sessionPastedImage();
                return pasted.size() == size;
            },
            30000);
        return pasted;
    }
};

// A window beneath the program that records the presses it receives, over the whole
// screen (sway tiles it there), under the program's floating windows.
class PressRecorder : public QWidget {
public:
    QList<QPoint> presses;

protected:
    void mousePressEvent(QMouseEvent* e) override { presses << e->globalPosition().toPoint(); }
};

} // namespace

// sway centres a floating XWayland window whatever place it asks for; both windows stand
// where the settings put them all the same, float there, and store that place again. So
// they do on GNOME, whose compositor is XWayland's window manager too, save that it keeps
// windows off its top bar: there they stand just below it, and that place is stored. The
// screen shows the frame's band where it stands.
TEST_F(WaylandDesktop, BothWindowsFloatAtTheirStoredPlacesAndSizeAndKeepThem) {
    m_pointer->moveTo({700, 780}, false); // the pointer where no case has a window
    const int bar = desktopBarRows(grabScreen());
    struct Case {
        const char* name;
        QRect frame;
        QPoint remote;
    } cases[] = {{"elsewhere", {37, 401, 640, 300}, {903, 11}},
                 {"top left corner", {0, 0, 200, 150}, {0, 0}},
                 {"bottom right", {1000, 600, 280, 200}, {1180, 540}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionOrv orv;
        orv.writeStore(c.frame, c.remote);
        ASSERT_TRUE(orv.start());
        auto belowBar = [&](QRect r) {
            r.moveTop(std::max(r.top(), bar));
            return r;
        };
        const QRect frame = belowBar(c.frame), remote = belowBar({c.remote, QSize(100, 260)});
        EXPECT_TRUE(waitFor([&] {
            return shownRect(orv.frameWindow) == frame && shownRect(orv.remoteWindow) == remote;
        })) << "frame at "
            << testing::PrintToString(shownRect(orv.frameWindow)) << ", remote control at "
            << testing::PrintToString(shownRect(orv.remoteWindow));
        if (onSway()) {
            EXPECT_EQ(swayNode(orv.frameWindow).value("type").toString(), "floating_con");
            EXPECT_EQ(swayNode(orv.remoteWindow).value("type").toString(), "floating_con");
        }
        // The band as painted at 96 dpi; where the remote control covers none of it.
        if (screenPixelsPerInch() == 96 && !frame.intersects(remote)) {
            int band = -1;
            EXPECT_TRUE(waitFor([&] {
                return (band = bandDifference(grabScreen(), frame, true)) == 0;
            })) << band
                << " pixels of the band differ from the band painted off-screen";
        }
        EXPECT_EQ(windowGeometry(orv.frameWindow), frame);
        EXPECT_EQ(windowGeometry(orv.remoteWindow), remote);
        orv.terminate();
        ASSERT_TRUE(orv.waitForExit());
        EXPECT_EQ(storedFrame(orv.home()), frame);
        EXPECT_EQ(storedRemote(orv.home()), remote.topLeft());
    }
}

// A dialog floats too, whole on the screen, not tiled.
TEST_F(WaylandDesktop, TheDialogsFloat) {
    SessionOrv orv;
    ASSERT_NO_FATAL_FAILURE(start(orv));
    ASSERT_TRUE(m_pointer->click(preferencesButton));
    QString dialog;
    ASSERT_TRUE(waitFor([&] {
        const QStringList found = orv.windows("^ORV! Preferences$");
        dialog = found.isEmpty() ? QString() : found.first();
        return !dialog.isEmpty() && (!onSway() || !swayNode(dialog).isEmpty());
    }));
    if (onSway()) {
        EXPECT_EQ(swayNode(dialog).value("type").toString(), "floating_con");
    }
    EXPECT_EQ(windowGeometry(dialog).size(), QSize(373, 241));
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(shownRect(dialog)))
        << testing::PrintToString(shownRect(dialog));
}

// The compositor ignores X shapes: the frame's hole and the corners around the remote
// control's capsule are transparent, so the native desktop shows there, while the band
// and its rulers are drawn as on X11.
TEST_F(WaylandDesktop, TheHoleAndTheCapsuleCornersShowTheNativeDesktop) {
    const QImage desktop = background();
    SessionOrv orv;
    orv.writeStore(frame, remote);
    ASSERT_TRUE(orv.start());
    m_pointer->moveTo({1270, 790}, false); // the pointer where nothing is compared
    int hole = -1, band = -1, corners = -1;
    EXPECT_TRUE(waitFor([&] {
        const QImage screen = grabScreen();
        hole = differentPixels(screen.copy(m_hole), desktop.copy(m_hole));
        band = bandDifference(screen, frame, true);
        corners = 0;
        for (QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 259), QPoint(99, 259)})
            corners += screen.pixel(remote + corner) != desktop.pixel(remote + corner);
        return hole == 0 && band == 0 && corners == 0;
    })) << hole
        << " pixels of the hole differ from the desktop, " << band
        << " of the band from the band painted off-screen, " << corners
        << " capsule corners from the desktop";
    const QPoint body = remote + QPoint(50, 240); // the capsule's bottom, on the body picture
    EXPECT_NE(grabScreen().pixel(body), desktop.pixel(body));
}

// A click in the hole goes to the window beneath, a click on the band to the frame. (On
// this sway, 1.7, a floating window's input region does not let clicks through to a native
// Wayland window beneath; XWayland hands them on among its own windows by the X shape.)
TEST_F(WaylandDesktop, ClicksInTheHoleReachTheWindowBeneathAndClicksOnTheBandDoNot) {
    PressRecorder beneath;
    beneath.setWindowTitle("beneath");
    beneath.setGeometry(0, 0, 1280, 800);
    beneath.show();
    ASSERT_TRUE(waitFor([&] {
        return beneath.windowHandle()->isExposed() &&
               shownRect(num(beneath.winId())).contains(frame);
    }));
    SessionOrv orv;
    orv.writeStore(frame, remote);
    ASSERT_TRUE(orv.start());
    ASSERT_TRUE(waitFor([&] { return shownRect(orv.frameWindow) == frame; }));
    for (QPoint p : {m_hole.topLeft(), m_hole.bottomRight(), m_hole.center()}) {
        beneath.presses.clear();
        ASSERT_TRUE(m_pointer->click(p));
        EXPECT_TRUE(waitFor([&] { return beneath.presses == QList<QPoint>{p}; }))
            << "at " << testing::PrintToString(p) << ": "
            << testing::PrintToString(beneath.presses);
    }
    for (int button : {1, 3}) { // on the top band, clear of the rulers' numbers
        beneath.presses.clear();
        ASSERT_TRUE(m_pointer->click(frame.topLeft() + QPoint(300, border + 5), button));
        waitFor([&] { return !beneath.presses.isEmpty(); }, 500);
        EXPECT_TRUE(beneath.presses.isEmpty()) << "button " << button;
    }
    EXPECT_EQ(shownRect(orv.frameWindow), frame);
}

// The band is dragged in both drag modes and the frame resized from its sizing border:
// the frame ends where the pointer took it, with the rulers of its new place, and that
// place is stored. sway's own move and resize would start from wherever the pointer is
// when they begin, so the frame does both itself.
TEST_F(WaylandDesktop, MovingAndResizingTheFrameFollowThePointerInBothDragModes) {
    for (bool live : {true, false}) {
        SCOPED_TRACE(live ? "live" : "system");
        SessionOrv orv;
        orv.writeStore(frame, remote,
                       {QString("\"UpdateRulers\"=dword:%1").arg(int(live), 8, 10, QChar('0'))});
        ASSERT_TRUE(orv.start());
        ASSERT_TRUE(waitFor([&] { return shownRect(orv.frameWindow) == frame; }));
        auto followed = [&](QRect want) {
            m_pointer->moveTo({1270, 790}, false);
            int differ = -1;
            const bool placed = waitFor([&] {
                differ = bandDifference(grabScreen(), want, true);
                return shownRect(orv.frameWindow) == want && differ == 0;
            });
            EXPECT_TRUE(placed) << "wanted " << testing::PrintToString(want) << ", shown at "
                                << testing::PrintToString(shownRect(orv.frameWindow)) << ", "
                                << differ << " band pixels differ";
            EXPECT_EQ(windowGeometry(orv.frameWindow), want);
        };
        ASSERT_TRUE(m_pointer->drag(frame.topLeft() + QPoint(300, border + 5), {150, 80}, 10));
        QRect want = frame.translated(150, 80);
        followed(want);
        ASSERT_TRUE(m_pointer->drag(want.bottomRight() - QPoint(1, 1), {60, 40}, 6)); // the corner
        want.setBottomRight(want.bottomRight() + QPoint(60, 40));
        followed(want);
        ASSERT_TRUE(m_pointer->drag(QPoint(want.left() + 1, want.center().y()), {-30, 0},
                                    3)); // the left edge
        want.setLeft(want.left() - 30);
        followed(want);
        orv.terminate();
        ASSERT_TRUE(orv.waitForExit());
        EXPECT_EQ(storedFrame(orv.home()), want);
    }
}

// The remote control is dragged by its body and stays where it was let go.
TEST_F(WaylandDesktop, TheRemoteControlFollowsThePointer) {
    SessionOrv orv;
    ASSERT_NO_FATAL_FAILURE(start(orv));
    ASSERT_TRUE(
        m_pointer->drag(remote + QPoint(50, 240), {-200, -150}, 8)); // the body below the buttons
    const QPoint want = remote - QPoint(200, 150);
    // The compositor shows it there first; the X server, which tells the program, a moment
    // later.
    EXPECT_TRUE(waitFor([&] {
        return shownRect(orv.remoteWindow).topLeft() == want &&
               windowGeometry(orv.remoteWindow).topLeft() == want;
    })) << testing::PrintToString(shownRect(orv.remoteWindow));
    orv.terminate();
    ASSERT_TRUE(orv.waitForExit());
    EXPECT_EQ(storedRemote(orv.home()), want);
}

// Capture takes what the compositor shows under the hole: through the portal, on its own in
// a Wayland session or when asked for, the native desktop pixel for pixel; the session's
// clients paste it. Through XWayland's own pixels, when asked for, the desktop is black.
TEST_F(WaylandDesktop, CaptureTakesTheNativeDesktopUnderTheHoleThroughThePortal) {
    const QImage desktop = background().copy(m_hole);
    QImage black(m_hole.size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    struct Case {
        const char* source;
        const QImage& want;
    } cases[] = {{"", desktop}, {"portal", desktop}, {"x11", black}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        sessionCopyText("none"); // so that a picture can only come from this capture
        SessionOrv orv({QString("ORV_SCREEN_SOURCE=") + c.source});
        ASSERT_NO_FATAL_FAILURE(start(orv));
        ASSERT_TRUE(m_pointer->click(captureButton));
        EXPECT_EQ(differentPixels(waitForPastedImage(m_hole.size()), c.want), 0);
        EXPECT_TRUE(waitFor([&] { return isViewable(orv.remoteWindow); }));
        EXPECT_TRUE(isViewable(orv.frameWindow));
        EXPECT_TRUE(messageBoxes(orv).isEmpty());
        // Ended as a user ends it, the program hands its picture on. Killed, it leaves the
        // clipboard to no one; GNOME's clipboard manager then puts its copy of the picture
        // back, and did so here even after the next case's text had gone on the clipboard.
        orv.terminate();
        ASSERT_TRUE(orv.waitForExit());
    }
}

// sway's window manager copies the X clipboard into Wayland's once it has read what a new
// owner offers, and every X window it focuses makes it take the X clipboard back for the
// Wayland selection it holds. The remote control coming back before that read let the focus
// take the capture's place; the manager then made what it read the Wayland selection,
// served from its own X one, and the next paste asked itself without end until sway ran out
// of descriptors and XWayland died. So the manager has read the offer (it deletes the
// property it asked the targets into) before the remote control is mapped again.
TEST_F(WaylandDesktop, TheCompositorHasReadTheCapturesOfferBeforeTheWindowsComeBack) {
    if (!onSway()) GTEST_SKIP() << "sway's window manager only";
    sessionCopyText("none"); // the clipboard a Wayland program's, as after a copy there
    SessionOrv orv;
    ASSERT_NO_FATAL_FAILURE(start(orv));

    // A client of its own sees both in the server's order.
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), xcb_disconnect);
    xcb_connection_t* c = connection.get();
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return a;
    };
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        c, xcb_get_selection_owner(c, atom("CLIPBOARD_MANAGER")), nullptr);
    const xcb_window_t manager = owner ? owner->owner : xcb_window_t(XCB_NONE);
    free(owner);
    const xcb_atom_t answer = atom("_WL_SELECTION");
    ASSERT_NE(manager, xcb_window_t(XCB_NONE));
    ASSERT_NE(answer, xcb_atom_t(XCB_ATOM_NONE));
    const xcb_window_t remote = orv.remoteWindow.toUInt();
    const uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
    const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, manager, XCB_CW_EVENT_MASK, &propertyChanges);
    xcb_change_window_attributes(c, remote, XCB_CW_EVENT_MASK, &structure);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // both in effect

    ASSERT_TRUE(m_pointer->click(captureButton));
    bool read = false, readBeforeMap = false, mapped = false;
    QElapsedTimer clock;
    clock.start();
    while (!mapped && clock.elapsed() < 30000) {
        pollfd ready = {xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&ready, 1, 100);
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                property->window == manager && property->atom == answer &&
                property->state == XCB_PROPERTY_DELETE)
                read = true;
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && map->window == remote &&
                !mapped) {
                mapped = true;
                readBeforeMap = read;
            }
            free(event);
        }
    }
    EXPECT_TRUE(mapped) << "the remote control did not come back";
    EXPECT_TRUE(readBeforeMap) << (read ? "read after the remote control came back" : "not read");
    EXPECT_EQ(differentPixels(waitForPastedImage(m_hole.size()), background().copy(m_hole)), 0);
}

// The capture stays on the clipboard for the session's clients after the program ends.
TEST_F(WaylandDesktop, TheCaptureStaysPasteableAfterTheProgramEnds) {
    sessionCopyText("none");
    SessionOrv orv;
    ASSERT_NO_FATAL_FAILURE(start(orv));
    ASSERT_TRUE(m_pointer->click(captureButton));
    const QImage captured = waitForPastedImage(m_hole.size());
    ASSERT_EQ(differentPixels(captured, background().copy(m_hole)), 0);
    orv.terminate();
    ASSERT_TRUE(orv.waitForExit());
    EXPECT_EQ(differentPixels(sessionPastedImage(), captured), 0);
    sessionCopyText("none"); // the keeper ends when another program takes the clipboard
}

// A full-screen capture is the compositor's picture of the screen, the pointer included
// where the portal draws it (sway's). Below the desktop's bar: GNOME's shows the time and
// the focused program's name.
TEST_F(WaylandDesktop, AFullScreenCaptureIsWhatTheCompositorShows) {
    m_pointer->moveTo(captureButton, false);
    const QImage screen = grabScreen(); // the desktop with the pointer where Capture is pressed
    const int bar = desktopBarRows(screen);
    SessionOrv orv;
    ASSERT_NO_FATAL_FAILURE(start(orv));
    ASSERT_TRUE(m_pointer->click(fullScreenButton));
    ASSERT_TRUE(waitFor([&] { return !isViewable(orv.frameWindow); }));
    sessionCopyText("none");
    ASSERT_TRUE(m_pointer->click(captureButton));
    const QRect below(0, bar, screen.width(), screen.height() - bar);
    EXPECT_EQ(differentPixels(waitForPastedImage(screen.size()).copy(below), screen.copy(below)),
              0);
}

// In Full screen mode a capture hides every window of the program, and kwin hands an X
// client's clipboard to Wayland clients only while one of XWayland's windows is active:
// every capture of a row still reaches them, pasted as a Wayland client pastes.
TEST_F(WaylandDesktop, OnKdeEveryFullScreenCaptureReachesWaylandClients) {
    SessionOrv orv;
    ASSERT_NO_FATAL_FAILURE(start(orv));
    ASSERT_TRUE(m_pointer->click(fullScreenButton));
    ASSERT_TRUE(waitFor([&] { return !isViewable(orv.frameWindow); }));
    const QSize screen(1280, 800);
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        sessionCopyText("none"); // a Wayland client's copy in between, as a paste's target
        ASSERT_TRUE(m_pointer->click(captureButton));
        ASSERT_EQ(waitForPastedImage(screen).size(), screen);
        ASSERT_TRUE(waitFor([&] { return isViewable(orv.remoteWindow); }));
    }
}

// orv capture takes its picture through the portal too: the native desktop, the whole
// screen (below the desktop's bar) or a region of it, pixel for pixel as the compositor
// shows it.
TEST_F(WaylandDesktop, TheCommandLineCapturesThroughThePortalToo) {
    m_pointer->moveTo({1270, 790}, false);
    const QImage screen = grabScreen();
    const int bar = desktopBarRows(screen);
    const QRect below(0, bar, screen.width(), screen.height() - bar);
    SessionFolder out;
    QProcessEnvironment home;
    home.insert("HOME", out.path());
    home.insert("XDG_CONFIG_HOME", out.path());
    keepRestoreToken(out);
    const QRect region(37, 401, 640, 300);
    struct Case {
        const char* name;
        QStringList args;
        QImage want;
        QRect compared;
    } cases[] = {{"full screen", {"--full-screen"}, screen, below},
                 {"region",
                  {"--region", "37,401,640,300"},
                  screen.copy(region),
                  region.translated(-region.topLeft())}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = out.path() + "/" + c.name + ".png";
        runInSession(ORV_BINARY, QStringList{"capture"} + c.args + QStringList{file}, home);
        const QImage got = QImage(file).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(got.size(), c.want.size());
        EXPECT_EQ(differentPixels(got.copy(c.compared), c.want.copy(c.compared)), 0);
    }
}

namespace {
// Every file under `folders` but the program's own settings (the store and the restore
// token), and the pictures of the session's user at the top of the temporary folder,
// where other programs' files come and go.
QStringList filesLeft(const QStringList& folders) {
    QStringList files;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (!file.contains("/Quenmark/orv.")) files << file;
        }
    }
    const uint user = QFileInfo(sessionDir() + "/home").ownerId();
    for (const QFileInfo& file :
         QDir(QDir::tempPath())
             .entryInfoList({"*.png", "*.jpg", "*.jpeg", "*.bmp"}, QDir::Files | QDir::Hidden))
        if (file.ownerId() == user) files << file.filePath();
    files.sort();
    return files;
}
} // namespace

// Ten captures in the windows and one orv capture leave no file behind: not in the
// user's home (KDE's Screenshot portal writes each screenshot into ~/Pictures), not in
// the program's, not in the temporary folder.
TEST_F(WaylandDesktop, CapturesLeaveNoFileBehind) {
    SessionOrv orv;
    const QStringList folders{sessionDir() + "/home", orv.home()};
    const QStringList before = filesLeft(folders);
    ASSERT_NO_FATAL_FAILURE(start(orv));
    const QImage desktop = background().copy(m_hole);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        sessionCopyText("none");
        ASSERT_TRUE(m_pointer->click(captureButton));
        ASSERT_EQ(differentPixels(waitForPastedImage(m_hole.size()), desktop), 0);
        ASSERT_TRUE(waitFor([&] { return isViewable(orv.remoteWindow); }));
    }
    QProcessEnvironment env;
    env.insert("HOME", orv.home());
    env.insert("XDG_CONFIG_HOME", orv.home());
    const QImage command = QImage::fromData(runInSession(ORV_BINARY, {"capture", "-"}, env));
    EXPECT_EQ(command.size(), m_hole.size());
    orv.terminate();
    ASSERT_TRUE(orv.waitForExit());
    // The desktop's own stores (its permissions) are rewritten through temporary files of
    // their own, which go a moment later.
    waitFor([&] { return filesLeft(folders) == before; });
    EXPECT_EQ(filesLeft(folders).join('\n').toStdString(), before.join('\n').toStdString());
}

// With the remote control in the hole, the pointer stays over the hole where its Capture
// button was. The screen cast leaves it out; the Screenshot portal draws it in where the
// compositor does (sway's, KDE's), so that is not tested where no screen cast serves.
TEST_F(WaylandDesktop, ThePointerIsNotInTheCaptureWhereTheScreenCastLeavesItOut) {
    if (sessionRestoreToken(*m_pointer).isEmpty())
        GTEST_SKIP() << "this session casts no screen (the wlroots portal needs a GPU's buffers)";
    if (sessionDesktop() == "kde")
        GTEST_SKIP() << "kwin's virtual screen here sends the screen cast no frames";
    const QPoint inside = m_hole.topLeft() + QPoint(150, 100);
    SessionOrv orv;
    orv.writeStore(frame, inside);
    ASSERT_TRUE(orv.start());
    ASSERT_TRUE(waitFor([&] { return shownRect(orv.remoteWindow).topLeft() == inside; }));
    const QImage desktop = background().copy(m_hole);
    for (const char* round : {"first", "second"}) {
        SCOPED_TRACE(round);
        sessionCopyText("none");
        ASSERT_TRUE(m_pointer->click(inside + (captureButton - remote)));
        EXPECT_EQ(differentPixels(waitForPastedImage(m_hole.size()), desktop), 0);
        ASSERT_TRUE(waitFor([&] { return isViewable(orv.remoteWindow); }));
    }
}

// Where no portal answers, Capture says so in a message box and changes nothing: the
// thumbnail, the disabled Save as and Print, the clipboard all stay as they were. (What
// the box says for each failure: the portal tests.)
TEST_F(WaylandDesktop, WithoutAPortalCaptureSaysSoAndChangesNothing) {
    // A session bus of its own, with no service on it and none to start.
    SessionFolder busDir;
    const QStringList busArguments = privateBusArguments(busDir.path());
    ASSERT_FALSE(busArguments.isEmpty());
    QProcess bus;
    prepareInSession(bus, "dbus-daemon", busArguments, {});
    bus.start();
    ASSERT_TRUE(bus.waitForReadyRead(10000));
    const QString emptyBus = QString::fromLocal8Bit(bus.readLine()).trimmed();

    struct Case {
        const char* name;
        QStringList environment;
    } cases[] = {
        {"no session bus", {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + busDir.path() + "/none"}},
        {"a bus without a portal", {"DBUS_SESSION_BUS_ADDRESS=" + emptyBus}},
        {"the portal asked for on a bus without one",
         {"DBUS_SESSION_BUS_ADDRESS=" + emptyBus, "ORV_SCREEN_SOURCE=portal"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sessionCopyText("before");
        SessionOrv orv(c.environment);
        ASSERT_NO_FATAL_FAILURE(start(orv));
        // The thumbnail, Print and Save as: (10, 29) 80 x 80 and (10, 116) 80 x 22, above
        // where the Capture button's hint may show.
        const QRect looks(remote + QPoint(10, 29), QSize(80, 109));
        m_pointer->moveTo({1270, 790}, false);
        const QImage before = grabScreen().copy(looks);
        ASSERT_TRUE(m_pointer->click(captureButton));
        const QString box = waitForMessageBox(orv);
        ASSERT_FALSE(box.isEmpty());
        EXPECT_EQ(pastedText(), "before");
        xDo({"windowactivate", "--sync", box});
        xDo({"key", "Return"});
        ASSERT_TRUE(waitFor([&] { return messageBoxes(orv).isEmpty(); }));
        // The remote control is back as it was: the black thumbnail, Save as and Print
        // still disabled.
        m_pointer->moveTo({1270, 790}, false);
        EXPECT_TRUE(
            waitFor([&] { return differentPixels(grabScreen().copy(looks), before) == 0; }));
        EXPECT_EQ(pastedText(), "before");
    }
    bus.terminate();
    bus.waitForFinished(5000);
}

namespace {
// GNOME's permission store: whether programs may take screenshots without asking, as the
// user last answered GNOME's question. The session starts with "yes"; a test that forgets
// the answer gives it back when it ends.
class ForgottenScreenshotAnswer {
public:
    ForgottenScreenshotAnswer() { store({"DeletePermission", "screenshot", "screenshot", ""}); }
    ~ForgottenScreenshotAnswer() {
        store({"SetPermission", "screenshot", "true", "screenshot", "", "['yes']"});
    }

private:
    static void store(QStringList args) {
        args[0] = "org.freedesktop.impl.portal.PermissionStore." + args[0];
        runInSession("gdbus", QStringList{"call", "--session", "-d",
                                          "org.freedesktop.impl.portal.PermissionStore", "-o",
                                          "/org/freedesktop/impl/portal/PermissionStore", "-m"} +
                                  args);
    }
};
} // namespace

// GNOME asks the user once whether programs may take screenshots, where its Screenshot
// portal serves (here asked for: its screen cast asks its own question once). While it
// asks, the capture waits, also longer than the portal's own ten seconds; allowed, it
// takes the native desktop; refused, it says so and changes nothing: the clipboard keeps
// what it had.
TEST_F(WaylandDesktop, OnGnomeTheCaptureWaitsForTheUsersAnswerToGnomesQuestion) {
    // GNOME 43's question, in the middle of the screen: Deny and Allow share its bottom row.
    const QPoint deny(516, 497), allow(762, 497);
    struct Case {
        const char* name;
        QPoint answer;
        int thinkMs; // how long the user looks at the question
    } cases[] = {{"refused", deny, 0}, {"allowed after 15 s", allow, 15000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ForgottenScreenshotAnswer forgotten;
        sessionCopyText("before");
        SessionOrv orv({"ORV_SCREEN_SOURCE=screenshot"});
        ASSERT_NO_FATAL_FAILURE(start(orv));
        ASSERT_TRUE(m_pointer->click(captureButton));
        // The question dims the desktop around it.
        const QImage desktop = background();
        ASSERT_TRUE(waitFor([&] { return grabScreen().pixel(50, 700) != desktop.pixel(50, 700); }));
        QThread::msleep(c.thinkMs);
        EXPECT_TRUE(messageBoxes(orv).isEmpty());
        ASSERT_TRUE(m_pointer->click(c.answer, 1, false));
        if (c.answer == allow) {
            EXPECT_EQ(differentPixels(waitForPastedImage(m_hole.size()), desktop.copy(m_hole)), 0);
            EXPECT_TRUE(messageBoxes(orv).isEmpty());
            continue;
        }
        const QString box = waitForMessageBox(orv);
        ASSERT_FALSE(box.isEmpty());
        EXPECT_EQ(pastedText(), "before");
        xDo({"windowactivate", "--sync", box});
        xDo({"key", "Return"});
        EXPECT_TRUE(waitFor([&] { return messageBoxes(orv).isEmpty(); }));
    }
}

} // namespace orv
