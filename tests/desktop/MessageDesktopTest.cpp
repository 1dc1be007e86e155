#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace orv {

namespace {

QString num(qint64 v) {
    return QString::number(v);
}

xcb_atom_t atom(const char* name) {
    xcb_connection_t* c = xConnection();
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// A property of 32-bit items (windows, cardinals) as numbers.
QList<uint32_t> property(uint32_t window, const char* name) {
    xcb_connection_t* c = xConnection();
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    QList<uint32_t> items;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        items = QList<uint32_t>(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return items;
}

uint32_t inputFocus() {
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(xConnection(), xcb_get_input_focus(xConnection()), nullptr);
    const uint32_t focus = reply ? reply->focus : 0;
    free(reply);
    return focus;
}

uint32_t clipboardOwner() {
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        xConnection(), xcb_get_selection_owner(xConnection(), atom("CLIPBOARD")), nullptr);
    const uint32_t owner = reply ? reply->owner : 0;
    free(reply);
    return owner;
}

// The program's visible windows other than the two permanent ones, newest last.
QStringList otherWindows(OrvProcess& orv) {
    QStringList others;
    for (const QString& w :
         xDo({"search", "--onlyvisible", "--pid", num(orv.process().processId())})
             .split('\n', Qt::SkipEmptyParts))
        if (w != orv.remoteWindow && w != orv.frameWindow) others << w;
    return others;
}

// Waits for a window of the program other than `known` and returns it.
QString waitForNewWindow(OrvProcess& orv, const QStringList& known = {}) {
    QString found;
    waitFor([&] {
        for (const QString& w : otherWindows(orv))
            if (!known.contains(w)) found = w;
        return !found.isEmpty();
    });
    return found;
}

void click(QPoint at) {
    xDo({"mousemove", "--sync", num(at.x()), num(at.y()), "click", "1"});
}

// Presses captureButton of the program's remote control at `remote`; true once the capture is on
// the clipboard and the remote control shows again, as a user sees it before the next click
// (the window manager maps it a moment after the picture went on the clipboard).
bool captureWith(OrvProcess& orv, QPoint remote) {
    const uint32_t before = clipboardOwner();
    click(remote + QPoint(50, 155));
    return waitFor([&] { return clipboardOwner() != before && clipboardOwner() != 0; }) &&
           waitFor([&] { return isViewable(orv.remoteWindow); });
}

// The next window of the program titled `title`, one that is not among `known` ("" when
// none opens).
QString waitForTitledWindow(OrvProcess& orv, const QString& title, const QStringList& known = {},
                            int ms = 5000) {
    QString found;
    waitFor(
        [&] {
            for (const QString& w :
                 xDo({"search", "--all", "--onlyvisible", "--pid", num(orv.process().processId()),
                      "--name", "^" + title + "$"})
                     .split('\n', Qt::SkipEmptyParts))
                if (w != orv.remoteWindow && !known.contains(w)) found = w;
            return !found.isEmpty();
        },
        ms);
    return found;
}

// The next message box of the program, one that is not among `known`.
QString waitForMessageBox(OrvProcess& orv, const QStringList& known = {}, int ms = 5000) {
    return waitForTitledWindow(orv, QStringLiteral("Orvilo!"), known, ms);
}

} // namespace

// Whatever raises it (a handler's own message, an error that reaches the error display, a
// browser that fails after its handler has returned, over a modal dialog), a message box
// opens above the always-on-top remote control and frame, centred on the screen, and
// takes the keyboard.
TEST(MessageDesktop, MessageBoxesOpenAboveTheProgramCentredAndFocused) {
    QFile server(QStringLiteral(ORV_TEST_CUPSDIR "/none/server"));
    ASSERT_TRUE(server.open(QIODevice::ReadOnly)); // a CUPS server without a printer
    const QString noPrinters = QString::fromLocal8Bit(server.readAll()).trimmed();
    QTemporaryDir bin; // an opener that finds no browser
    QFile opener(bin.filePath("xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nexit 3\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    const QString failingPath = bin.path() + ':' + qEnvironmentVariable("PATH");

    const QPoint remote(40, 60); // far from the middle of the screen
    struct Case {
        const char* what;
        QStringList environment;                   // NAME=value for the program
        std::function<QString(OrvProcess&)> raise; // what failed; empty when it did
    } cases[] = {
        {"No printer installed",
         {"CUPS_SERVER=" + noPrinters},
         [&](OrvProcess& orv) {
             if (!captureWith(orv, remote)) return QString("no capture");
             click(remote + QPoint(28, 127)); // printButton
             return QString();
         }},
        {"Cannot create file",
         {},
         [&](OrvProcess& orv) {
             if (!captureWith(orv, remote)) return QString("no capture");
             click(remote + QPoint(72, 127)); // saveButton
             const QString dialog = waitForNewWindow(orv);
             if (dialog.isEmpty()) return QString("no save dialog");
             if (!waitFor([&] { return inputFocus() == dialog.toUInt(); }))
                 return QString("the focus is on %1, not on the save dialog").arg(inputFocus());
             xDo({"type", bin.filePath("missing/orv.bmp")}); // a folder that is not there
             xDo({"key", "Return"});
             return QString();
         }},
        {"Can't execute default browser",
         {"PATH=" + failingPath},
         [&](OrvProcess& orv) {
             click(remote + QPoint(72, 16)); // closeButton opens the menu; About is second
             const QString menu = waitForNewWindow(orv);
             if (menu.isEmpty()) return QString("no menu");
             click(windowGeometry(menu).topLeft() + QPoint(20, 33));
             const QString about = waitForNewWindow(orv, {menu});
             if (about.isEmpty()) return QString("no about box");
             if (!waitFor([&] { return inputFocus() == about.toUInt(); }))
                 return QString("the focus is on %1, not on the about box").arg(inputFocus());
             xDo({"key", "Tab", "space"}); // from OK to the web site's link
             return QString();
         }},
    };
    const xcb_window_t root = xScreen()->root;
    const QPoint middle(xScreen()->width_in_pixels / 2, xScreen()->height_in_pixels / 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        OrvProcess orv(home.path());
        QProcessEnvironment env = orv.process().processEnvironment();
        for (const QString& setting : c.environment)
            env.insert(setting.section('=', 0, 0), setting.section('=', 1));
        orv.process().setProcessEnvironment(env);
        ASSERT_TRUE(orv.start());
        ASSERT_TRUE(moveWindow(orv.remoteWindow, remote));
        const QStringList before = otherWindows(orv);
        ASSERT_EQ(c.raise(orv).toStdString(), "");

        const QString found = waitForMessageBox(orv, before);
        ASSERT_FALSE(found.isEmpty());
        const uint32_t box = found.toUInt();
        EXPECT_EQ(property(box, "WM_TRANSIENT_FOR"), QList<uint32_t>{orv.remoteWindow.toUInt()});
        EXPECT_TRUE(waitFor([&] {
            const QList<uint32_t> stacking = property(root, "_NET_CLIENT_LIST_STACKING");
            return !stacking.isEmpty() && stacking.last() == box;
        })) << "not the topmost window";
        // The window manager's title bar may lie outside the centred rectangle.
        const QRect placed = windowGeometry(found);
        const QList<uint32_t> extents = property(box, "_NET_FRAME_EXTENTS");
        const int slack = 1 + (extents.size() == 4 ? int(std::max(extents[2], extents[3])) : 0);
        EXPECT_LE(std::abs(placed.center().x() - middle.x()), slack) << placed.x();
        EXPECT_LE(std::abs(placed.center().y() - middle.y()), slack) << placed.y();
        EXPECT_TRUE(waitFor([&] { return inputFocus() == box; })) << "focus " << inputFocus();
        xDo({"key", "Return"}); // the keyboard reaches the box and closes it
        EXPECT_TRUE(waitFor([&] { return !isViewable(found); }));
    }
}

// A file-size limit (`ulimit -f`) fails the save, not the program: an error box opens, the
// old file stays, and the run's settings are stored at the end. (The box's text, "Cannot
// write file <name>: File too large", is the image files' logic test's: Qt's message box
// on X11 offers no way to copy it.)
TEST(MessageDesktop, AFileSizeLimitFailsTheSaveAndTheSettingsAreStillStored) {
    QTemporaryDir home, shots;
    const QString old = shots.filePath("old.bmp");
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old picture");
    file.close();
    OrvProcess orv(home.path());
    orv.process().setChildProcessModifier([] {
        // As a shell starts it: SIGXFSZ as the system has it, files up to 64 KiB.
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    ASSERT_TRUE(orv.start());
    const QPoint remote(40, 60);
    ASSERT_TRUE(moveWindow(orv.remoteWindow, remote));
    ASSERT_TRUE(captureWith(orv, remote)); // the hole's 480 x 352 pixels: a BMP of 495 KiB
    click(remote + QPoint(72, 127));       // saveButton
    const QString dialog = waitForNewWindow(orv);
    ASSERT_TRUE(waitFor([&] { return inputFocus() == dialog.toUInt(); }));
    xDo({"type", old});
    xDo({"key", "Return"});
    // Whether to replace the file: the dialog's own question, under its title, not the file
    // name's completion list that the typing may have left open.
    const QString question =
        waitForTitledWindow(orv, xDo({"getwindowname", dialog}).trimmed(), {dialog});
    ASSERT_FALSE(question.isEmpty());
    ASSERT_TRUE(waitFor([&] { return inputFocus() == question.toUInt(); }));
    xDo({"key", "alt+y"});

    const QString box = waitForMessageBox(orv, {question});
    ASSERT_FALSE(box.isEmpty()) << "no message, the program "
                                << (orv.process().state() == QProcess::NotRunning ? "ended"
                                                                                  : "runs");
    xDo({"key", "Return"});
    EXPECT_TRUE(waitFor([&] { return !isViewable(box); }));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "old picture");
    EXPECT_EQ(QDir(shots.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.bmp"});

    orv.terminate();
    ASSERT_TRUE(orv.waitForExit());
    EXPECT_EQ(orv.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orv.process().exitCode(), 0);
    EXPECT_EQ(storedInteger(home.path(), "Left"), remote.x());
    EXPECT_EQ(storedInteger(home.path(), "CropLeft"), 256);
}

// A store's lock that cannot be taken, held by another process as `flock -s orv.reg.lock
// sleep 40` holds it or made a symbolic link, does not hold up the end of a session (a
// termination signal): after a moment's wait each window's values are stored without the
// lock, no box asks for an answer, and a linked lock makes nothing where it points.
TEST(MessageDesktop, AtTheEndOfASessionALockThatCannotBeTakenCostsNoValuesAndNoBox) {
    struct Case {
        const char* what;
        std::function<bool(const QString& lock, const QString& elsewhere, QProcess& holder)> make;
    } cases[] = {
        {"held by another process",
         [](const QString& lock, const QString&, QProcess& holder) {
             holder.setChildProcessModifier([] { setpgid(0, 0); }); // ended with its sleep
             holder.start("flock", {"-s", lock, "sleep", "40"});
             return waitFor([&] {
                 const int fd = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
                 const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
                 if (fd >= 0) ::close(fd);
                 return held;
             });
         }},
        {"a symbolic link",
         [](const QString& lock, const QString& elsewhere, QProcess&) {
             return QFile::link(elsewhere + "/orv.reg.lock", lock);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home, elsewhere;
        const QByteArray stored =
            storeText("\"CropLeft\"=dword:00000064\n\"Left\"=dword:00000032\n");
        writeStoreFile(home.path(), stored);
        QProcess holder;
        const auto endHolder = qScopeGuard([&] {
            if (holder.state() == QProcess::NotRunning) return;
            ::kill(-pid_t(holder.processId()), SIGKILL);
            holder.waitForFinished();
        });
        ASSERT_TRUE(c.make(home.path() + "/Quenmark/orv.reg.lock", elsewhere.path(), holder));
        OrvProcess orv(home.path());
        ASSERT_TRUE(orv.start());
        ASSERT_TRUE(moveWindow(orv.remoteWindow, QPoint(40, 60)));
        orv.terminate();
        // Ended by a signal, as at the end of a session: no box waits for an answer that no
        // one gives, and the values are stored without the lock, the others kept.
        ASSERT_TRUE(orv.waitForExit(30000)) << "the program did not end by itself";
        EXPECT_EQ(storedInteger(home.path(), "Left"), 40);
        EXPECT_EQ(storedInteger(home.path(), "Top"), 60);
        EXPECT_EQ(storedInteger(home.path(), "CropLeft"), 100);
        EXPECT_EQ(
            QDir(elsewhere.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList());
    }
}

} // namespace orv
