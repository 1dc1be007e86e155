/*
 * Runs the real program on the test's display, captures a picture with simulated clicks, ends the
 * program and checks who serves the clipboard afterwards. Without a clipboard manager one keeper
 * process must hand out the same picture until another program copies; with a manager that accepts
 * the picture no keeper may stay, and with one that refuses the keeper steps in.
 * TinyClipboardManager plays the manager on its own X connection and thread, so that it can answer
 * while the test waits for the program to end. Keepers are counted as processes, so every round
 * has to start with none left over.
 */
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <xcb/xcb.h>

namespace {

// The keepers of this build's program that are running on this test's display: the
// windows' program in its hidden mode. The tests on the other displays run at the same
// time, with keepers of their own.
QStringList KeeperPids() {
    QStringList pids;
    // The kernel ends each argument in cmdline with a NUL, so comparing the whole file accepts
    // only a process with exactly these two arguments. The windows' program started without the
    // option does not match.
    const QByteArray wanted = QByteArray(ORV_GUI_BINARY) + '\0' + "--keep-clipboard" + '\0';
    const QByteArray display = "DISPLAY=" + TestDisplay().toLocal8Bit();
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        // A process that ends during the scan, or whose files cannot be read, fails to open or to
        // match and is passed over.
        QFile cmdline("/proc/" + pid + "/cmdline"), environment("/proc/" + pid + "/environ");
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll() == wanted &&
            environment.open(QIODevice::ReadOnly) &&
            environment.readAll().split('\0').contains(display))
            pids << pid;
    }
    return pids;
}

// A minimal clipboard manager after the freedesktop rules: it answers SAVE_TARGETS by
// saving the picture and taking the clipboard over, or refuses the hand-over.
class TinyClipboardManager {
public:
    explicit TinyClipboardManager(bool accepts) : Accepts(accepts) {
        C = xcb_connect(qPrintable(TestDisplay()), nullptr);
        xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(C)).data;
        Window = xcb_generate_id(C);
        xcb_create_window(C, XCB_COPY_FROM_PARENT, Window, s->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // The replies are awaited here, before the thread starts, so the thread reads the atoms
        // without a lock.
        for (auto [atom, name] : {std::pair{&Manager, "CLIPBOARD_MANAGER"},
                                  {&Clipboard, "CLIPBOARD"},
                                  {&SaveTargets, "SAVE_TARGETS"},
                                  {&Targets, "TARGETS"},
                                  {&Png, "image/png"},
                                  {&Saved, "TINY_MANAGER_SAVED"}}) {
            auto* reply = xcb_intern_atom_reply(
                C, xcb_intern_atom(C, 0, uint16_t(strlen(name)), name), nullptr);
            *atom = reply->atom;
            free(reply);
        }
        // Owning this selection is how other programs find the manager. It is requested before the
        // constructor returns, so a program started later can see it.
        xcb_set_selection_owner(C, Window, Manager, XCB_CURRENT_TIME);
        xcb_flush(C);
        Thread = std::thread([this] { run(); });
    }
    ~TinyClipboardManager() {
        // The order matters: the thread uses the connection until it is joined, and it sees the
        // flag after at most one 50 ms poll. Disconnecting then destroys the window, which gives
        // up its selections before the next manager is made.
        Stop = true;
        Thread.join();
        xcb_disconnect(C);
    }
    QByteArray savedPng() {
        // Called by the test and by handle() on the manager's thread, so a caller must not already
        // hold the mutex, which is not recursive.
        std::lock_guard lock(Mutex);
        return SavedPng;
    }

private:
    void run() {
        pollfd fd{xcb_get_file_descriptor(C), POLLIN, 0};
        while (!Stop) {
            poll(&fd, 1, 50);
            // Drains the whole queue: waiting for a reply in handle() can make xcb read events in
            // advance, and poll() does not report those.
            while (xcb_generic_event_t* e = xcb_poll_for_event(C)) {
                handle(e);
                free(e);
            }
        }
    }

    void handle(xcb_generic_event_t* e) {
        // The top bit marks events that another client sent, as selection owners do with
        // SelectionNotify; without the mask those would match no case.
        switch (e->response_type & 0x7f) {
        case XCB_SELECTION_REQUEST: {
            auto* r = reinterpret_cast<xcb_selection_request_event_t*>(e);
            if (r->selection == Manager && r->target == SaveTargets) {
                if (!Accepts) return reply(*r, XCB_ATOM_NONE);
                // Saving takes two events. The request is kept here and the picture asked of the
                // clipboard's present owner; the request is answered only when that owner's
                // SelectionNotify arrives.
                Pending = *r;
                xcb_convert_selection(C, Window, Clipboard, Png, Saved, XCB_CURRENT_TIME);
                xcb_flush(C);
            } else if (r->selection == Clipboard && r->target == Targets) {
                const xcb_atom_t list[] = {Targets, Png};
                xcb_change_property(C, XCB_PROP_MODE_REPLACE, r->requestor, r->property,
                                    XCB_ATOM_ATOM, 32, 2, list);
                reply(*r, r->property);
            } else if (r->selection == Clipboard && r->target == Png) {
                const QByteArray png = savedPng();
                xcb_change_property(C, XCB_PROP_MODE_REPLACE, r->requestor, r->property, Png, 8,
                                    uint32_t(png.size()), png.constData());
                reply(*r, r->property);
            } else {
                reply(*r, XCB_ATOM_NONE);
            }
            break;
        }
        case XCB_SELECTION_NOTIFY: {
            auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(e);
            // The owner could not give a PNG, so the hand-over is refused in turn and the
            // clipboard stays with its owner.
            if (n->property == XCB_ATOM_NONE) return reply(Pending, XCB_ATOM_NONE);
            // The 1 deletes the property once it is read. The length counts units of four bytes,
            // so 1 << 24 allows 64 MiB.
            auto* p = xcb_get_property_reply(
                C, xcb_get_property(C, 1, Window, Saved, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24),
                nullptr);
            {
                std::lock_guard lock(Mutex);
                SavedPng = QByteArray(static_cast<const char*>(xcb_get_property_value(p)),
                                      xcb_get_property_value_length(p));
            }
            free(p);
            // The clipboard is taken before the answer goes out: the answer lets the program end,
            // and in the other order the clipboard could be without an owner for a moment.
            xcb_set_selection_owner(C, Window, Clipboard, XCB_CURRENT_TIME);
            reply(Pending, Pending.property);
            break;
        }
        }
    }

    // Answers a request by repeating its fields, by which the requestor recognises it. A property
    // of XCB_ATOM_NONE means refused; any data must already be in the property, since the
    // requestor reads it on this event.
    void reply(const xcb_selection_request_event_t& r, xcb_atom_t property) {
        xcb_selection_notify_event_t n = {};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = r.time;
        n.requestor = r.requestor;
        n.selection = r.selection;
        n.target = r.target;
        n.property = property;
        xcb_send_event(C, 0, r.requestor, 0, reinterpret_cast<const char*>(&n));
        xcb_flush(C);
    }

    const bool Accepts;
    xcb_connection_t* C;
    xcb_window_t Window;
    xcb_atom_t Manager, Clipboard, SaveTargets, Targets, Png, Saved;
    // The SAVE_TARGETS request still to be answered; there is room for one at a time, and only the
    // manager's thread uses it.
    xcb_selection_request_event_t Pending = {};
    std::atomic<bool> Stop = false;
    std::mutex Mutex;
    // Written by the manager's thread and read by the test's as well, always under Mutex.
    QByteArray SavedPng;
    std::thread Thread;
};

// Captures the hole and returns the picture as other programs paste it from orv.
QImage CaptureThroughTheRemote(OrvProcess& orv) {
    XDo({"mousemove", "0", "0"}); // a synced move to where the pointer already is never ends
    const QPoint remote = WindowGeometry(orv.remoteWindow).topLeft();
    XDo({"mousemove", "--sync", QString::number(remote.x() + 50), QString::number(remote.y() + 155),
         "click", "1"}); // sbRecord
    QImage pasted;
    // The picture arrives some time after the click, so pasting is repeated. This relies on the
    // clipboard holding no image beforehand, which CopyText() in SetUp() and at the end of each
    // round sees to. After a timeout the result is a null image, which the callers check.
    WaitFor([&] {
        pasted = PastedImage();
        return !pasted.isNull();
    });
    // The window manager maps the remote control again a moment after the picture went on
    // the clipboard; a user clicks it once it shows.
    WaitFor([&] { return IsViewable(orv.remoteWindow); });
    return pasted;
}

enum class End { MenuExit, Sigterm };

// Only asks the program to end; callers follow with waitForExit().
void EndOrv(OrvProcess& orv, End how) {
    if (how == End::Sigterm) return orv.terminate();
    const QPoint remote = WindowGeometry(orv.remoteWindow).topLeft();
    XDo({"mousemove", "--sync", QString::number(remote.x() + 72), QString::number(remote.y() + 16),
         "click", "1"}); // sbClose opens the menu
    // A condition that never holds makes this a plain pause, so that the menu is open before the
    // keys are sent.
    WaitFor([] { return false; }, 300);
    XDo({"key", "Up", "Return"}); // the last item: Exit
}

class ClipboardKeeper : public testing::Test {
protected:
    void SetUp() override {
        CopyText(); // ends a keeper that an earlier test left
        // The keeper ends a little after it loses the clipboard; without the wait a test could
        // count the old one as its own.
        ASSERT_TRUE(WaitFor([] { return KeeperPids().isEmpty(); }));
    }
    // Runs after a failed ASSERT too, so a test that stops early does not leave its keeper
    // running.
    void TearDown() override { CopyText(); }
    QTemporaryDir home;
};

} // namespace

TEST_F(ClipboardKeeper, TheCaptureOutlivesTheProgramUntilAnotherProgramCopies) {
    for (End how : {End::MenuExit, End::Sigterm}) {
        SCOPED_TRACE(how == End::MenuExit ? "menu Exit" : "SIGTERM");
        OrvProcess orv(home.path());
        ASSERT_TRUE(orv.start());
        const QImage capture = CaptureThroughTheRemote(orv);
        ASSERT_FALSE(capture.isNull());
        EndOrv(orv, how);
        ASSERT_TRUE(orv.waitForExit());
        EXPECT_EQ(orv.process().exitCode(), 0);

        // Checked without waiting: the keeper must already be there when the program is gone, or a
        // paste in between would find nothing.
        EXPECT_EQ(KeeperPids().size(), 1);
        EXPECT_TRUE(PastedImage() == capture);
        EXPECT_TRUE(PastedImage() == capture); // any number of requests
        // The X conventions (ICCCM) ask every selection owner to offer TIMESTAMP, so the keeper
        // has to list more than the picture.
        EXPECT_TRUE(PasteClipboard("TARGETS").contains("TIMESTAMP"));

        CopyText();
        EXPECT_TRUE(WaitFor([] { return KeeperPids().isEmpty(); }));
    }
}

TEST_F(ClipboardKeeper, AClipboardManagerTakesThePictureAndNoKeeperStays) {
    for (bool accepts : {true, false}) {
        SCOPED_TRACE(accepts ? "manager accepts" : "manager refuses");
        // Made before the program, so it is destroyed after it and is still there for the
        // hand-over at exit.
        TinyClipboardManager manager(accepts);
        OrvProcess orv(home.path());
        ASSERT_TRUE(orv.start());
        const QImage capture = CaptureThroughTheRemote(orv);
        ASSERT_FALSE(capture.isNull());
        EndOrv(orv, End::MenuExit);
        ASSERT_TRUE(orv.waitForExit());

        // A refused hand-over is no hand-over: the keeper serves it then.
        EXPECT_EQ(KeeperPids().size(), accepts ? 0 : 1);
        // Compares the bytes the manager received. QImage's comparison also looks at the format,
        // hence the conversion of the decoded PNG.
        if (accepts) {
            EXPECT_TRUE(
                QImage::fromData(manager.savedPng(), "PNG").convertToFormat(QImage::Format_RGB32) ==
                capture);
        }
        EXPECT_TRUE(PastedImage() == capture);
        CopyText();
        EXPECT_TRUE(WaitFor([] { return KeeperPids().isEmpty(); }));
    }
}
