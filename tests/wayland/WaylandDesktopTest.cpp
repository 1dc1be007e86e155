#include "tests/support/BandSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/wayland/WaylandSupport.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <xcb/xcb.h>

namespace {

QString num(qint64 v) {
    return QString::number(v);
}

// The frame's sizing border and band at 96 pixels per inch.
const int Border = 4, Inset = 4 + 12;

// A place for the windows where the remote control, and the pointer on its buttons, stay
// clear of the hole: XWayland's pointer is part of the compositor's picture here.
const QRect Frame(100, 100, 600, 400);
const QRect Hole = Frame.adjusted(Inset, Inset, -Inset, -Inset);
const QPoint Remote(1000, 300);
const QPoint CaptureButton = Remote + QPoint(50, 155);    // sbRecord: (10, 144) 80 x 22
const QPoint FullScreenButton = Remote + QPoint(28, 183); // SpeedButton1: (10, 172) 36 x 22

class WaylandDesktop : public testing::Test {
protected:
    void SetUp() override {
        if (const QString why = SessionUnavailable(); !why.isEmpty())
            GTEST_SKIP() << "No Wayland session on this machine: " << why.toStdString();
        // The wlroots portal writes every screenshot to one file in /tmp: one test at a
        // time on this machine, whichever build runs it.
        Lock = open("/tmp/orv-wayland-tests.lock", O_CREAT | O_RDONLY | O_CLOEXEC, 0644);
        ASSERT_EQ(flock(Lock, LOCK_EX), 0);
        Pointer = std::make_unique<SessionPointer>();
        ASSERT_TRUE(Pointer->ready()) << "no virtual pointer in the session";
    }
    void TearDown() override {
        Pointer.reset();
        if (Lock >= 0) close(Lock);
    }

    // The program's message boxes: its windows titled as the program, less the remote
    // control.
    static QStringList messageBoxes(SessionOrv& orv) {
        QStringList boxes = orv.windows("^Orvilo!$");
        boxes.removeAll(orv.remoteWindow);
        return boxes;
    }

    // Waits until the clipboard holds a picture of `size`, as Wayland clients paste it:
    // long enough for a portal round trip and the PNG on a loaded machine.
    static QImage waitForPastedImage(QSize size) {
        QImage pasted;
        WaitFor(
            [&] {
                pasted = WaylandPastedImage();
                return pasted.size() == size;
            },
            30000);
        return pasted;
    }

    std::unique_ptr<SessionPointer> Pointer;
    int Lock = -1;
};

// A window beneath the program that records the presses it receives. sway tiles it over
// the whole screen, under the program's floating windows.
class PressRecorder : public QWidget {
public:
    QList<QPoint> Presses;

protected:
    void mousePressEvent(QMouseEvent* e) override { Presses << e->globalPosition().toPoint(); }
};

} // namespace

// sway centres a floating XWayland window whatever place it asks for; both windows stand
// where the settings put them all the same, float there, and store that place again.
TEST_F(WaylandDesktop, BothWindowsFloatAtTheirStoredPlacesAndSizeAndKeepThem) {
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
        const QRect remote(c.remote, QSize(100, 260));
        EXPECT_TRUE(WaitFor([&] {
            return SwayRect(orv.frameWindow) == c.frame && SwayRect(orv.remoteWindow) == remote;
        })) << "frame at "
            << testing::PrintToString(SwayRect(orv.frameWindow)) << ", remote control at "
            << testing::PrintToString(SwayRect(orv.remoteWindow));
        EXPECT_EQ(SwayNode(orv.frameWindow).value("type").toString(), "floating_con");
        EXPECT_EQ(SwayNode(orv.remoteWindow).value("type").toString(), "floating_con");
        EXPECT_EQ(WindowGeometry(orv.frameWindow), c.frame);
        EXPECT_EQ(WindowGeometry(orv.remoteWindow), remote);
        orv.terminate();
        ASSERT_TRUE(orv.waitForExit());
        EXPECT_EQ(StoredFrame(orv.home()), c.frame);
        EXPECT_EQ(StoredRemote(orv.home()), c.remote);
    }
}

// A dialog floats too, whole on the screen, not tiled.
TEST_F(WaylandDesktop, TheDialogsFloat) {
    SessionOrv orv;
    orv.writeStore(Frame, Remote);
    ASSERT_TRUE(orv.start());
    ASSERT_TRUE(WaitFor([&] { return SwayRect(orv.remoteWindow).topLeft() == Remote; }));
    ASSERT_TRUE(Pointer->click(Remote + QPoint(72, 183))); // sbPreferences: (54, 172) 36 x 22
    QString dialog;
    ASSERT_TRUE(WaitFor([&] {
        const QStringList found = orv.windows("^ORV! Preferences$");
        dialog = found.isEmpty() ? QString() : found.first();
        return !dialog.isEmpty() && !SwayNode(dialog).isEmpty();
    }));
    EXPECT_EQ(SwayNode(dialog).value("type").toString(), "floating_con");
    EXPECT_EQ(WindowGeometry(dialog).size(), QSize(373, 241));
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(SwayRect(dialog)))
        << testing::PrintToString(SwayRect(dialog));
}

// The compositor ignores X shapes: the frame's hole and the corners around the remote
// control's capsule are transparent, so the native desktop shows there, while the band
// and its rulers are drawn as on X11.
TEST_F(WaylandDesktop, TheHoleAndTheCapsuleCornersShowTheNativeDesktop) {
    const QImage desktop = Background();
    SessionOrv orv;
    orv.writeStore(Frame, Remote);
    ASSERT_TRUE(orv.start());
    Pointer->moveTo({1270, 10}, false); // the pointer where nothing is compared
    int hole = -1, band = -1, corners = -1;
    EXPECT_TRUE(WaitFor([&] {
        const QImage screen = Grim();
        hole = DifferentPixels(screen.copy(Hole), desktop.copy(Hole));
        band = BandDifference(screen, Frame, true);
        corners = 0;
        for (QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 259), QPoint(99, 259)})
            corners += screen.pixel(Remote + corner) != desktop.pixel(Remote + corner);
        return hole == 0 && band == 0 && corners == 0;
    })) << hole
        << " pixels of the hole differ from the desktop, " << band
        << " of the band from the band painted off-screen, " << corners
        << " capsule corners from the desktop";
    const QPoint body = Remote + QPoint(50, 240); // the capsule's bottom, on the body picture
    EXPECT_NE(Grim().pixel(body), desktop.pixel(body));
}

// A click in the hole goes to the window beneath, a click on the band to the frame. (On
// this sway, 1.7, a floating window's input region does not let clicks through to a native
// Wayland window beneath; XWayland hands them on among its own windows by the X shape.)
TEST_F(WaylandDesktop, ClicksInTheHoleReachTheWindowBeneathAndClicksOnTheBandDoNot) {
    PressRecorder beneath;
    beneath.setWindowTitle("beneath");
    beneath.show();
    ASSERT_TRUE(WaitFor([&] {
        return beneath.windowHandle()->isExposed() &&
               SwayRect(num(beneath.winId())) == QRect(0, 0, 1280, 800);
    }));
    SessionOrv orv;
    orv.writeStore(Frame, Remote);
    ASSERT_TRUE(orv.start());
    ASSERT_TRUE(WaitFor([&] { return SwayRect(orv.frameWindow) == Frame; }));
    for (QPoint p : {Hole.topLeft(), Hole.bottomRight(), Hole.center()}) {
        beneath.Presses.clear();
        ASSERT_TRUE(Pointer->click(p));
        EXPECT_TRUE(WaitFor([&] { return beneath.Presses == QList<QPoint>{p}; }))
            << "at " << testing::PrintToString(p) << ": "
            << testing::PrintToString(beneath.Presses);
    }
    for (int button : {1, 3}) { // on the top band, clear of the rulers' numbers
        beneath.Presses.clear();
        ASSERT_TRUE(Pointer->click(Frame.topLeft() + QPoint(300, Border + 5), button));
        WaitFor([&] { return !beneath.Presses.isEmpty(); }, 500);
        EXPECT_TRUE(beneath.Presses.isEmpty()) << "button " << button;
    }
    EXPECT_EQ(SwayRect(orv.frameWindow), Frame);
}

// The band is dragged in both drag modes and the frame resized from its sizing border:
// the frame ends where the pointer took it, with the rulers of its new place, and that
// place is stored. sway's own move and resize would start from wherever the pointer is
// when they begin, so the frame does both itself.
TEST_F(WaylandDesktop, MovingAndResizingTheFrameFollowThePointerInBothDragModes) {
    for (bool live : {true, false}) {
        SCOPED_TRACE(live ? "live" : "system");
        SessionOrv orv;
        orv.writeStore(Frame, Remote,
                       {QString("\"UpdateRulers\"=dword:%1").arg(int(live), 8, 10, QChar('0'))});
        ASSERT_TRUE(orv.start());
        ASSERT_TRUE(WaitFor([&] { return SwayRect(orv.frameWindow) == Frame; }));
        auto followed = [&](QRect want) {
            Pointer->moveTo({1270, 10}, false);
            int differ = -1;
            const bool placed = WaitFor([&] {
                differ = BandDifference(Grim(), want, true);
                return SwayRect(orv.frameWindow) == want && differ == 0;
            });
            EXPECT_TRUE(placed) << "wanted " << testing::PrintToString(want) << ", sway has "
                                << testing::PrintToString(SwayRect(orv.frameWindow)) << ", "
                                << differ << " band pixels differ";
            EXPECT_EQ(WindowGeometry(orv.frameWindow), want);
        };
        ASSERT_TRUE(Pointer->drag(Frame.topLeft() + QPoint(300, Border + 5), {150, 80}, 10));
        QRect want = Frame.translated(150, 80);
        followed(want);
        ASSERT_TRUE(Pointer->drag(want.bottomRight() - QPoint(1, 1), {60, 40}, 6)); // the corner
        want.setBottomRight(want.bottomRight() + QPoint(60, 40));
        followed(want);
        ASSERT_TRUE(Pointer->drag(QPoint(want.left() + 1, want.center().y()), {-30, 0},
                                  3)); // the left edge
        want.setLeft(want.left() - 30);
        followed(want);
        orv.terminate();
        ASSERT_TRUE(orv.waitForExit());
        EXPECT_EQ(StoredFrame(orv.home()), want);
    }
}

// The remote control is dragged by its body and stays where it was let go.
TEST_F(WaylandDesktop, TheRemoteControlFollowsThePointer) {
    SessionOrv orv;
    orv.writeStore(Frame, Remote);
    ASSERT_TRUE(orv.start());
    ASSERT_TRUE(WaitFor([&] { return SwayRect(orv.remoteWindow).topLeft() == Remote; }));
    ASSERT_TRUE(
        Pointer->drag(Remote + QPoint(50, 240), {-200, -150}, 8)); // the body below the buttons
    const QPoint want = Remote - QPoint(200, 150);
    // sway's tree moves first; the X server, which tells the program, a moment later.
    EXPECT_TRUE(WaitFor([&] {
        return SwayRect(orv.remoteWindow).topLeft() == want &&
               WindowGeometry(orv.remoteWindow).topLeft() == want;
    })) << testing::PrintToString(SwayRect(orv.remoteWindow));
    orv.terminate();
    ASSERT_TRUE(orv.waitForExit());
    EXPECT_EQ(StoredRemote(orv.home()), want);
}

// Capture takes what the compositor shows under the hole: through the portal, on its own in
// a Wayland session or when asked for, the native desktop pixel for pixel; Wayland clients
// paste it. Through XWayland's own pixels, when asked for, the desktop is black.
TEST_F(WaylandDesktop, CaptureTakesTheNativeDesktopUnderTheHoleThroughThePortal) {
    const QImage desktop = Background().copy(Hole);
    QImage black(Hole.size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    struct Case {
        const char* source;
        const QImage& want;
    } cases[] = {{"", desktop}, {"portal", desktop}, {"x11", black}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        WaylandCopyText("none"); // so that a picture can only come from this capture
        SessionOrv orv({QString("ORV_SCREEN_SOURCE=") + c.source});
        orv.writeStore(Frame, Remote);
        ASSERT_TRUE(orv.start());
        ASSERT_TRUE(WaitFor([&] { return SwayRect(orv.remoteWindow).topLeft() == Remote; }));
        ASSERT_TRUE(Pointer->click(CaptureButton));
        EXPECT_EQ(DifferentPixels(waitForPastedImage(Hole.size()), c.want), 0);
        EXPECT_TRUE(WaitFor([&] { return IsViewable(orv.remoteWindow); }));
        EXPECT_TRUE(IsViewable(orv.frameWindow));
        EXPECT_TRUE(messageBoxes(orv).isEmpty());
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
    WaylandCopyText("none"); // the clipboard a Wayland program's, as after a copy there
    SessionOrv orv;
    orv.writeStore(Frame, Remote);
    ASSERT_TRUE(orv.start());
    ASSERT_TRUE(WaitFor([&] { return SwayRect(orv.remoteWindow).topLeft() == Remote; }));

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

    ASSERT_TRUE(Pointer->click(CaptureButton));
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
    EXPECT_EQ(DifferentPixels(waitForPastedImage(Hole.size()), Background().copy(Hole)), 0);
}

// The capture stays on the clipboard for Wayland clients after the program ends.
TEST_F(WaylandDesktop, TheCaptureStaysPasteableAfterTheProgramEnds) {
    WaylandCopyText("none");
    SessionOrv orv;
    orv.writeStore(Frame, Remote);
    ASSERT_TRUE(orv.start());
    ASSERT_TRUE(WaitFor([&] { return SwayRect(orv.remoteWindow).topLeft() == Remote; }));
    ASSERT_TRUE(Pointer->click(CaptureButton));
    const QImage captured = waitForPastedImage(Hole.size());
    ASSERT_EQ(DifferentPixels(captured, Background().copy(Hole)), 0);
    orv.terminate();
    ASSERT_TRUE(orv.waitForExit());
    EXPECT_EQ(DifferentPixels(WaylandPastedImage(), captured), 0);
    WaylandCopyText("none"); // the keeper ends when another program takes the clipboard
}

// A full-screen capture is grim's picture of the screen, the pointer included.
TEST_F(WaylandDesktop, AFullScreenCaptureIsWhatGrimSees) {
    Pointer->moveTo(CaptureButton, false);
    const QImage screen = Grim(); // the desktop with the pointer where Capture is pressed
    SessionOrv orv;
    orv.writeStore(Frame, Remote);
    ASSERT_TRUE(orv.start());
    ASSERT_TRUE(WaitFor([&] { return SwayRect(orv.remoteWindow).topLeft() == Remote; }));
    ASSERT_TRUE(Pointer->click(FullScreenButton));
    ASSERT_TRUE(WaitFor([&] { return !IsViewable(orv.frameWindow); }));
    WaylandCopyText("none");
    ASSERT_TRUE(Pointer->click(CaptureButton));
    EXPECT_EQ(DifferentPixels(waitForPastedImage(screen.size()), screen), 0);
}

// orv capture takes its picture through the portal too: the native desktop, the whole
// screen or a region of it, pixel for pixel as grim sees it.
TEST_F(WaylandDesktop, TheCommandLineCapturesThroughThePortalToo) {
    Pointer->moveTo({1270, 10}, false);
    const QImage screen = Grim();
    SessionFolder out;
    QProcessEnvironment home;
    home.insert("HOME", out.path());
    const QRect region(37, 401, 640, 300);
    struct Case {
        const char* name;
        QStringList args;
        QImage want;
    } cases[] = {{"full screen", {"--full-screen"}, screen},
                 {"region", {"--region", "37,401,640,300"}, screen.copy(region)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = out.path() + "/" + c.name + ".png";
        RunInSession(ORV_BINARY, QStringList{"capture"} + c.args + QStringList{file}, home);
        EXPECT_EQ(DifferentPixels(QImage(file).convertToFormat(QImage::Format_RGB32), c.want), 0);
    }
}

// Where no portal answers, Capture says so in a message box and changes nothing: the
// thumbnail, the disabled Save as and Print, the clipboard all stay as they were. (What
// the box says for each failure: the portal tests.)
TEST_F(WaylandDesktop, WithoutAPortalCaptureSaysSoAndChangesNothing) {
    // A session bus of its own, with no service on it and none to start.
    SessionFolder busDir;
    const QStringList busArguments = PrivateBusArguments(busDir.path());
    ASSERT_FALSE(busArguments.isEmpty());
    QProcess bus;
    PrepareInSession(bus, "dbus-daemon", busArguments, {});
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
        WaylandCopyText("before");
        SessionOrv orv(c.environment);
        orv.writeStore(Frame, Remote);
        ASSERT_TRUE(orv.start());
        ASSERT_TRUE(WaitFor([&] { return SwayRect(orv.remoteWindow).topLeft() == Remote; }));
        // The thumbnail, Print and Save as: (10, 29) 80 x 80 and (10, 116) 80 x 22, above
        // where the Capture button's hint may show.
        const QRect looks(Remote + QPoint(10, 29), QSize(80, 109));
        Pointer->moveTo({1270, 10}, false);
        const QImage before = Grim().copy(looks);
        ASSERT_TRUE(Pointer->click(CaptureButton));
        QString box;
        ASSERT_TRUE(WaitFor([&] {
            const QStringList boxes = messageBoxes(orv);
            box = boxes.isEmpty() ? QString() : boxes.last();
            return !box.isEmpty();
        }));
        EXPECT_EQ(RunInSession("wl-paste", {"-n"}), "before");
        XDo({"windowactivate", "--sync", box});
        XDo({"key", "Return"});
        ASSERT_TRUE(WaitFor([&] { return messageBoxes(orv).isEmpty(); }));
        // The remote control is back as it was: the black thumbnail, Save as and Print
        // still disabled.
        Pointer->moveTo({1270, 10}, false);
        EXPECT_TRUE(WaitFor([&] { return DifferentPixels(Grim().copy(looks), before) == 0; }));
        EXPECT_EQ(RunInSession("wl-paste", {"-n"}), "before");
    }
    bus.terminate();
    bus.waitForFinished(5000);
}
