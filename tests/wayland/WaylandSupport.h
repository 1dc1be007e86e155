#pragma once

#include <QImage>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace orv {

// --- the headless Wayland session that the test fixture started ----------------------

// Its folder, its clients' environment (DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR,
// DBUS_SESSION_BUS_ADDRESS, SWAYSOCK, ...), its user and its desktop: sway, gnome or kde.
QString sessionDir();
QProcessEnvironment sessionEnvironment();
QString sessionUser();
QString sessionDesktop();
bool onSway();
// Why there is no session on this machine ("" when there is one).
QString sessionUnavailable();

// A command run as the session's user in the session (setpriv when the tests run as
// root), to its end: its standard output, or nothing when it failed.
QByteArray runInSession(const QString& program, const QStringList& args,
                        const QProcessEnvironment& extra = {}, const QByteArray& input = {});
// QProcess set up to start `program` as the session's user with `env`.
void prepareInSession(QProcess& process, const QString& program, const QStringList& args,
                      const QProcessEnvironment& env);
// A folder the session's user may write; removed with the object.
class SessionFolder {
public:
    SessionFolder();
    QString path() const { return m_dir.path(); }
    // Makes a file or folder in it the session user's.
    void give(const QString& path) const;

private:
    QTemporaryDir m_dir;
};

// What the compositor shows, the ground truth of the screen: grim's picture on sway, the
// compositor's own screenshot elsewhere.
QImage grabScreen();
// The desktop's own picture, the background the compositor shows.
QImage background();
// How many rows at the top of `screen` the desktop draws over its background (GNOME's top
// bar, with its clock and the focused program's name): they change by themselves.
int desktopBarRows(const QImage& screen);
// sway's node of the X window `window` (decimal id): "type" (con or floating_con), "rect".
QJsonObject swayNode(const QString& window);
// Where the compositor shows an X window: sway's rectangle, or the X geometry on GNOME and
// KDE, whose compositors are XWayland's window manager too.
QRect shownRect(const QString& window);
// The clipboard as a Wayland client pastes it (wl-paste), as a picture; on GNOME, whose
// headless seat has no keyboard to give a Wayland client the clipboard, as an X client
// pastes it.
QImage sessionPastedImage();
QByteArray pastedText();
// Puts text on the clipboard as a Wayland client copies it (wl-copy), on GNOME as an X
// client does.
void sessionCopyText(const QByteArray& text);

// The pixels where two pictures of the same size differ (-1 when the sizes differ).
int differentPixels(const QImage& got, const QImage& want);

// A mouse the compositor itself routes, as a user's: a virtual pointer of the session.
class SessionPointer {
public:
    SessionPointer();
    ~SessionPointer();
    bool ready() const { return m_ready; }
    // Moves in a mouse's small steps. Over an X window it waits until XWayland has the
    // pointer there over that window, and keeps it there (false when it does not):
    // XWayland may count the step that enters a window twice, which steps inside it
    // correct.
    bool moveTo(QPoint at, bool overXWindow = true);
    void press(int button = 1);
    void release(int button = 1);
    bool click(QPoint at, int button = 1, bool overXWindow = true);
    // Presses `button` at `from`, moves by `by` in `steps` and lets go. The first step goes
    // out with the press, as from a quick hand; each later one once the compositor has had
    // the one before.
    bool drag(QPoint from, QPoint by, int steps, int button = 1);

private:
    void send(const QByteArray& commands);
    void sync();
    QProcess m_proc;
    bool m_ready = false;
};

// The screen cast's restore token of a user who has answered the desktop's question once
// (GNOME's and KDE's screen choice, here answered with `pointer` on the session's one
// screen), which orv keeps beside its settings; "" where the session casts no screen (the
// wlroots portal needs a GPU's buffers: none here). The question is asked once a session.
QString sessionRestoreToken(SessionPointer& pointer);

class SessionFolder;
// Puts the session's restore token where orv keeps it with XDG_CONFIG_HOME=folder.
void keepRestoreToken(const SessionFolder& folder);

// The real orv in the session, run as its user, with its settings in a folder of its own.
class SessionOrv {
public:
    explicit SessionOrv(const QStringList& environment = {}); // extra NAME=value settings
    ~SessionOrv();
    // Writes the store with the frame's outer rectangle and the remote control's place,
    // and `extra` lines of the settings key, with the session's restore token beside it.
    void writeStore(QRect frame, QPoint remote, const QStringList& extra = {});
    QString home() const { return m_home.path(); }
    // Starts it and waits until both windows are mapped and sway has them.
    bool start();
    void terminate();
    bool waitForExit(int ms = 10000);
    QProcess& process() { return m_proc; }
    QString remoteWindow; // X window ids (decimal) of the two windows
    QString frameWindow;
    // The program's visible windows titled `title` (a regular expression), newest last.
    QStringList windows(const QString& title) const;

private:
    SessionFolder m_home;
    QProcess m_proc;
};

// A place for the windows where the remote control, and the pointer on its buttons, stay
// clear of the hole: XWayland's pointer is part of the compositor's picture here.
inline const QRect frame(100, 100, 600, 400);
inline const QPoint remote(1000, 300);
inline const QPoint captureButton = remote + QPoint(50, 155); // captureButton: (10, 144) 80 x 22
inline const QPoint fullScreenButton =
    remote + QPoint(28, 183); // fullScreenButton: (10, 172) 36 x 22
inline const QPoint preferencesButton =
    remote + QPoint(72, 183); // preferencesButton: (54, 172) 36 x 22

// A test in the session: skipped where there is none, with the session's pointer, and on
// sway one at a time on this machine, whichever build runs it (the wlroots portal writes
// every screenshot to one file in /tmp).
class SessionTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts `orv` with its windows at Frame and Remote (a fatal failure where it cannot).
    static void start(SessionOrv& orv);

    // The program's message boxes: its windows titled as the program, less the remote
    // control.
    static QStringList messageBoxes(SessionOrv& orv);
    // Waits for the program's newest message box; empty if none shows.
    static QString waitForMessageBox(SessionOrv& orv);

    std::unique_ptr<SessionPointer> m_pointer;

private:
    int m_lock = -1;
};

} // namespace orv
