/*
 * Checks who holds a captured picture once the program that took it has exited: a keeper process,
 * or a clipboard manager that agreed to take it over. The tests run the real program on a test X
 * display, click its capture button, end it, then count keepers in /proc and paste the clipboard
 * back. A small clipboard manager on its own X connection and thread plays the accepting and the
 * refusing partner. The clipboard is shared state, so text is copied before and after each test
 * and between rounds, which ends a keeper and removes the old picture.
 */
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <atomic>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <xcb/xcb.h>

namespace orv {

namespace {

// The keepers of this build's program that are running on this test's display: the
// windows' program in its hidden mode. The tests on the other displays run at the same
// time, with keepers of their own.
QStringList keeperPids() {
    QStringList pids;
    // /proc ends each argument with a zero byte, so this matches only a process whose sole
    // argument is the hidden mode's option; the program under test, started otherwise, is not
    // counted.
    const QByteArray wanted = QByteArray(ORV_GUI_BINARY) + '\0' + "--keep-clipboard" + '\0';
    const QByteArray display = "DISPLAY=" + testDisplay().toLocal8Bit();
    // Entries that are not processes drop out below: they have no cmdline to open, or, as with "."
    // and the kernel's own command line, hold something else. A process that ends during the scan
    // drops out too.
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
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
    // The thread starts last because run() reads the window and the atoms without a lock.
    explicit TinyClipboardManager(bool accepts) : m_accepts(accepts) {
        m_c = xcb_connect(qPrintable(testDisplay()), nullptr);
        xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, s->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        for (auto [atom, name] : {std::pair{&m_manager, "CLIPBOARD_MANAGER"},
                                  {&m_clipboard, "CLIPBOARD"},
                                  {&m_saveTargets, "SAVE_TARGETS"},
                                  {&m_targets, "TARGETS"},
                                  {&m_png, "image/png"},
                                  {&m_saved, "TINY_MANAGER_SAVED"}}) {
            auto* reply = xcb_intern_atom_reply(
                m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(name)), name), nullptr);
            *atom = reply->atom;
            free(reply);
        }
        // Programs find a clipboard manager by asking who owns this selection, so owning it is
        // what makes them send SAVE_TARGETS here.
        xcb_set_selection_owner(m_c, m_window, m_manager, XCB_CURRENT_TIME);
        xcb_flush(m_c);
        m_thread = std::thread([this] { run(); });
    }
    // The thread uses the connection until it is joined, so disconnecting comes last. The poll
    // timeout in run() keeps the join short even when no event arrives.
    ~TinyClipboardManager() {
        m_stop = true;
        m_thread.join();
        xcb_disconnect(m_c);
    }
    // Called from the test's thread and from handle() on the manager's own. The mutex is not
    // recursive, so a caller must not hold it already.
    QByteArray savedPng() {
        std::lock_guard lock(m_mutex);
        return m_savedPng;
    }

private:
    void run() {
        pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
        while (!m_stop) {
            // The timeout lets the loop look at m_stop every 50 ms. The queue is drained whatever
            // poll returns, since xcb may have read events off the socket already while it waited
            // for a reply.
            poll(&fd, 1, 50);
            while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) {
                handle(e);
                free(e);
            }
        }
    }

    void handle(xcb_generic_event_t* e) {
        // The top bit marks an event sent by another client, as selection answers are: 0x9f & 0x7f
        // is 31, XCB_SELECTION_NOTIFY.
        switch (e->response_type & 0x7f) {
        case XCB_SELECTION_REQUEST: {
            auto* r = reinterpret_cast<xcb_selection_request_event_t*>(e);
            if (r->selection == m_manager && r->target == m_saveTargets) {
                if (!m_accepts) return reply(*r, XCB_ATOM_NONE);
                // The answer has to wait until the picture is here, and run() frees the event as
                // soon as handle() returns, so the request is copied. The conversion's result
                // arrives later as XCB_SELECTION_NOTIFY.
                m_pending = *r;
                xcb_convert_selection(m_c, m_window, m_clipboard, m_png, m_saved, XCB_CURRENT_TIME);
                xcb_flush(m_c);
            } else if (r->selection == m_clipboard && r->target == m_targets) {
                const xcb_atom_t list[] = {m_targets, m_png};
                xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, r->requestor, r->property,
                                    XCB_ATOM_ATOM, 32, 2, list);
                reply(*r, r->property);
            } else if (r->selection == m_clipboard && r->target == m_png) {
                const QByteArray png = savedPng();
                xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, r->requestor, r->property, m_png, 8,
                                    uint32_t(png.size()), png.constData());
                reply(*r, r->property);
            } else {
                reply(*r, XCB_ATOM_NONE);
            }
            break;
        }
        case XCB_SELECTION_NOTIFY: {
            auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(e);
            // The clipboard's owner could not deliver a PNG, so the hand-over is refused as well.
            if (n->property == XCB_ATOM_NONE) return reply(m_pending, XCB_ATOM_NONE);
            // The length counts units of four bytes, so up to 64 MiB are read; the 1 deletes the
            // property once it is read to its end.
            auto* p = xcb_get_property_reply(
                m_c,
                xcb_get_property(m_c, 1, m_window, m_saved, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24),
                nullptr);
            {
                std::lock_guard lock(m_mutex);
                m_savedPng = QByteArray(static_cast<const char*>(xcb_get_property_value(p)),
                                        xcb_get_property_value_length(p));
            }
            free(p);
            // Ownership changes before the answer goes out: the program may exit on the answer,
            // and the clipboard must not be without an owner then.
            xcb_set_selection_owner(m_c, m_window, m_clipboard, XCB_CURRENT_TIME);
            reply(m_pending, m_pending.property);
            break;
        }
        }
    }

    // Answers a request by echoing its fields; XCB_ATOM_NONE as the property means refused. Data
    // must be in the property before this call, because the requestor reads it on this event.
    void reply(const xcb_selection_request_event_t& r, xcb_atom_t property) {
        xcb_selection_notify_event_t n = {};
        n.response_type = XCB_SELECTION_NOTIFY;
        n.time = r.time;
        n.requestor = r.requestor;
        n.selection = r.selection;
        n.target = r.target;
        n.property = property;
        xcb_send_event(m_c, 0, r.requestor, 0, reinterpret_cast<const char*>(&n));
        xcb_flush(m_c);
    }

    const bool m_accepts;
    xcb_connection_t* m_c;
    xcb_window_t m_window;
    xcb_atom_t m_manager, m_clipboard, m_saveTargets, m_targets, m_png, m_saved;
    xcb_selection_request_event_t m_pending = {};
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    QByteArray m_savedPng;
    std::thread m_thread;
};

// Captures the hole and returns the picture as other programs paste it from orv.
QImage captureThroughTheRemote(OrvProcess& orv) {
    xDo({"mousemove", "0", "0"}); // a synced move to where the pointer already is never ends
    const QPoint remote = windowGeometry(orv.remoteWindow).topLeft();
    xDo({"mousemove", "--sync", QString::number(remote.x() + 50), QString::number(remote.y() + 155),
         "click", "1"}); // captureButton
    QImage pasted;
    // Any picture ends this wait, so the clipboard must hold none beforehand; otherwise an older
    // one would be returned as the capture.
    waitFor([&] {
        pasted = pastedImage();
        return !pasted.isNull();
    });
    // The window manager maps the remote control again a moment after the picture went on
    // the clipboard; a user clicks it once it shows.
    waitFor([&] { return isViewable(orv.remoteWindow); });
    return pasted;
}

enum class End { MenuExit, Sigterm };

// Only sets the ending going; callers wait for the exit themselves.
void endOrv(OrvProcess& orv, End how) {
    if (how == End::Sigterm) return orv.terminate();
    const QPoint remote = windowGeometry(orv.remoteWindow).topLeft();
    xDo({"mousemove", "--sync", QString::number(remote.x() + 72), QString::number(remote.y() + 16),
         "click", "1"}); // closeButton opens the menu
    // The condition is never true, so this is a plain pause that gives the menu time to open while
    // waitFor runs.
    waitFor([] { return false; }, 300);
    xDo({"key", "Up", "Return"}); // the last item: Exit
}

class ClipboardKeeper : public testing::Test {
protected:
    void SetUp() override {
        copyText(); // ends a keeper that an earlier test left
        // The tests expect exact numbers of keepers, so each has to start from none.
        ASSERT_TRUE(waitFor([] { return keeperPids().isEmpty(); }));
    }
    void TearDown() override { copyText(); }
    QTemporaryDir m_home;
};

} // namespace

TEST_F(ClipboardKeeper, TheCaptureOutlivesTheProgramUntilAnotherProgramCopies) {
    for (End how : {End::MenuExit, End::Sigterm}) {
        SCOPED_TRACE(how == End::MenuExit ? "menu Exit" : "SIGTERM");
        OrvProcess orv(m_home.path());
        ASSERT_TRUE(orv.start());
        const QImage capture = captureThroughTheRemote(orv);
        ASSERT_FALSE(capture.isNull());
        endOrv(orv, how);
        ASSERT_TRUE(orv.waitForExit());
        EXPECT_EQ(orv.process().exitCode(), 0);

        // Counted without waiting: the keeper has to be running by the time the program has
        // exited.
        EXPECT_EQ(keeperPids().size(), 1);
        EXPECT_TRUE(pastedImage() == capture);
        EXPECT_TRUE(pastedImage() == capture); // any number of requests
        EXPECT_TRUE(pasteClipboard("TARGETS").contains("TIMESTAMP"));

        // Also clears the picture for the next round, whose capture would otherwise be mistaken
        // for this one.
        copyText();
        EXPECT_TRUE(waitFor([] { return keeperPids().isEmpty(); }));
    }
}

TEST_F(ClipboardKeeper, AClipboardManagerTakesThePictureAndNoKeeperStays) {
    for (bool accepts : {true, false}) {
        SCOPED_TRACE(accepts ? "manager accepts" : "manager refuses");
        // Declared before the program, so it is destroyed after it and can answer until the
        // program is gone.
        TinyClipboardManager manager(accepts);
        OrvProcess orv(m_home.path());
        ASSERT_TRUE(orv.start());
        const QImage capture = captureThroughTheRemote(orv);
        ASSERT_FALSE(capture.isNull());
        endOrv(orv, End::MenuExit);
        ASSERT_TRUE(orv.waitForExit());

        // A refused hand-over is no hand-over: the keeper serves it then.
        EXPECT_EQ(keeperPids().size(), accepts ? 0 : 1);
        if (accepts) {
            EXPECT_TRUE(
                QImage::fromData(manager.savedPng(), "PNG").convertToFormat(QImage::Format_RGB32) ==
                capture);
        }
        EXPECT_TRUE(pastedImage() == capture);
        copyText();
        EXPECT_TRUE(waitFor([] { return keeperPids().isEmpty(); }));
    }
}

// xfce4-clipman owns the clipboard manager's selection but never answers a hand-over of a
// picture: Exit must not wait for it (nor let Qt wait for it again), and the keeper serves
// the picture.
TEST_F(ClipboardKeeper, AManagerThatNeverAnswersLeavesThePictureToTheKeeper) {
    QProcess clipman;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", testDisplay());
    env.insert("XDG_CONFIG_HOME", m_home.path());
    clipman.setProcessEnvironment(env);
    // Runs in the child before the program is loaded and makes it leader of a new process group,
    // whose number is its process id.
    clipman.setChildProcessModifier([] { setpgid(0, 0); }); // its bus goes with it
    clipman.start("dbus-run-session", {"--", "xfce4-clipman"});
    ASSERT_TRUE(clipman.waitForStarted());
    xcb_connection_t* c = xConnection();
    const QByteArray name = "CLIPBOARD_MANAGER";
    auto* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name), nullptr);
    const xcb_atom_t manager = atom->atom;
    free(atom);
    // The program must not start before the manager owns the selection, or its exit would meet no
    // manager and the case would go untested.
    EXPECT_TRUE(waitFor(
        [&] {
            auto* owner =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, manager), nullptr);
            const bool owned = owner && owner->owner != XCB_NONE;
            free(owner);
            return owned;
        },
        10000));

    OrvProcess orv(m_home.path());
    // Puts error output into what readAll() returns below, where Qt's warning about a clipboard
    // manager that did not answer would show.
    orv.process().setProcessChannelMode(QProcess::MergedChannels);
    ASSERT_TRUE(orv.start());
    const QImage capture = captureThroughTheRemote(orv);
    ASSERT_FALSE(capture.isNull());
    endOrv(orv, End::MenuExit);
    ASSERT_TRUE(orv.waitForExit());
    EXPECT_FALSE(orv.process().readAll().contains("clipboard manager"));
    EXPECT_EQ(keeperPids().size(), 1);
    EXPECT_TRUE(pastedImage() == capture);

    // A negative id signals the whole group made above: the session, its bus and the manager.
    kill(-pid_t(clipman.processId()), SIGTERM);
    clipman.waitForFinished();
}

} // namespace orv
