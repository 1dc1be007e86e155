#pragma once

#include "app/Orv.h"
#include "desktop/DesktopShell.h"
#include "desktop/FileDialogs.h"
#include "desktop/HelpBook.h"
#include "desktop/SaveDialogs.h"
#include "desktop/Services.h"
#include "print/Printer.h"
#include "x11/ScreenGrabber.h"

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <utility>
#include <xcb/xcb.h>

// Failed checks show texts as text, places and sizes as numbers.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << "{\"" << l.join("\", \"").toStdString() << "\"}";
}
inline void PrintTo(const QPoint& p, std::ostream* os) {
    *os << "(" << p.x() << ", " << p.y() << ")";
}
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ") " << r.width() << "x" << r.height();
}

// Records what the program would show or open instead of blocking on a dialog.
class RecordingDesktop : public platform::Desktop {
public:
    void showError(const QString& text) override { Errors << text; }
    void showMessage(const QString& text) override {
        if (OnMessage) OnMessage();
        Messages << text;
    }
    void openUrl(const QUrl& url, const QString& failure) override {
        Urls << url;
        if (RealOpener) return Desktop::openUrl(url, failure);
        if (!OpenSucceeds) showMessage(failure);
    }
    QStringList Errors;
    QStringList Messages;
    QList<QUrl> Urls;
    bool OpenSucceeds = true;
    std::function<void()> OnMessage; // runs while a message would be up
    bool RealOpener = false;         // the user's opener runs and reports its failures
};

// The platform services of a test: the recording desktop, and the real services elsewhere
// until the test points one at a double of its own, before the windows are made.
class TestServices {
public:
    TestServices(); // the application's error report goes to Desktop while this lives
    ~TestServices();
    TestServices(const TestServices&) = delete;
    TestServices& operator=(const TestServices&) = delete;

    RecordingDesktop Desktop;
    platform::HelpBook Help{Desktop};
    platform::ScreenSource* Screen = &RealScreen;
    platform::FileDialogs* FileDialogs = &RealFileDialogs;
    platform::SaveDialogs* SaveDialogs = &RealSaveDialogs;
    platform::Printing* Printing = &RealPrinting;

    // The services as the windows take them, fixed at the first call.
    platform::Services& services();

private:
    platform::X11ScreenSource RealScreen;
    platform::FileDialogs RealFileDialogs;
    platform::SaveDialogs RealSaveDialogs;
    platform::Printing RealPrinting;
    std::optional<platform::Services> Services;
    platform::Desktop* PreviousReport = nullptr;
};

// The whole file `path`; "(missing)" when it cannot be read.
QByteArray ReadFile(const QString& path);
// Writes `data` as the whole file `path`; false when it cannot.
[[nodiscard]] bool WriteFile(const QString& path, const QByteArray& data);

// A picture in which no two pixels of a screen are alike: each names its own place.
QImage DistinctPixels(QSize size);

// The arguments that run dbus-daemon as a private session bus listening in `folder`, where
// its configuration is written (anyone may own any name and see every message); none when
// that cannot be written. The bus prints its address as its first line.
QStringList PrivateBusArguments(const QString& folder);

// The size of a BMP file's headers, before its rows.
constexpr int BmpHeaderBytes = 54;

// The program's settings key and the desktop's, as the store's sections name them.
QString ProgramKeySection();
QString DesktopKeySection();
// The text of a store file: the REGEDIT4 line, then `section` with the given value lines.
QByteArray StoreText(const QByteArray& valueLines, const QString& section = ProgramKeySection());
// Writes `text` as the store under the settings folder `configHome`.
void WriteStoreFile(const QString& configHome, const QByteArray& text);
// A store under `configHome` holding these DWORDs of the program's key.
void WriteStore(const QString& configHome,
                std::initializer_list<std::pair<const char*, int>> values);

// A fresh settings folder for one test: XDG_CONFIG_HOME points into it while it lives.
class TempConfigHome {
public:
    TempConfigHome();
    ~TempConfigHome();
    QString path() const { return Dir.path(); }
    QString storePath() const { return Dir.path() + "/Quenmark/orv.reg"; }
    void writeStore(const QByteArray& text) const;
    QByteArray readStore() const;

private:
    QTemporaryDir Dir;
    QByteArray Previous;
};

// --- desktop tests: the real program on the private X server -----------------------

// The folder of the test X server: ORV_TEST_XDIR where set (the fixture under another
// window manager), else the default fixture's.
QString TestXDir();
// The display name the fixture wrote there ("" when the fixture did not run).
QString TestDisplay();

// Runs a command to its end and returns its standard output (trimmed).
QString RunCommand(const QString& program, const QStringList& args, int* exitCode = nullptr);
// This test program's own connection to the test X server, and its screen.
xcb_connection_t* XConnection();
xcb_screen_t* XScreen();

// xdotool with the given arguments.
QString XDo(const QStringList& args);

// Presses `button` at `from`, moves by `by` in `steps` and lets go; `afterStep` runs
// after each step with the pointer's place. The first step goes out with the press, as
// from a quick hand, so it is queued before the program handles the press.
void MouseDrag(QPoint from, QPoint by, int steps, int button = 1,
               const std::function<void(int step, QPoint at)>& afterStep = {});
// Presses `button` at the path's first point, moves through the others with no pause at
// all, as a fast mouse reports them, and lets go at the last.
void MouseSweep(const QList<QPoint>& path, int button = 1);

// An X server with openbox of one test's own (scripts/test-xserver), which the test may
// kill. While it lives, the programs the test starts (orv, xdotool, xwininfo, xclip) use it;
// the test program's own connection stays with the fixture's server.
class PrivateXServer {
public:
    explicit PrivateXServer(const QString& screen = QStringLiteral("1024x768x24"));
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool running() const { return !Display.isEmpty(); }
    const QString& display() const { return Display; }
    qint64 pid() const; // the X server's own

private:
    QTemporaryDir Dir;
    QString Display;
    QByteArray PreviousDisplay;
};

// A picture as the root window's background, set through `c`: it comes back wherever a
// window goes away, as a user's desktop does. By default, on the fixture's server, one in
// which no two pixels of the screen are alike.
class RootPattern {
public:
    RootPattern();
    RootPattern(xcb_connection_t* c, const QImage& picture);
    ~RootPattern();
    RootPattern(const RootPattern&) = delete;
    RootPattern& operator=(const RootPattern&) = delete;
    QImage Picture;

private:
    void setBackground(uint32_t mask, uint32_t value);
    xcb_connection_t* C;
};

// The real orv, started with its settings in `configHome` on the display that DISPLAY
// names.
class OrvProcess {
public:
    explicit OrvProcess(const QString& configHome);
    ~OrvProcess();
    bool start(); // waits until both windows are mapped
    bool waitForExit(int ms = 10000);
    void terminate(); // SIGTERM
    QProcess& process() { return Proc; }
    QString remoteWindow; // X window ids (decimal) of the two windows
    QString frameWindow;

private:
    QProcess Proc;
};

// Opens the preferences with the Preferences button, clears "Show hints" from the keyboard
// and confirms with Enter; checks the dialog's size and place on a 1024 x 768 screen.
void ClearHintsInPreferences(OrvProcess& orv);

// The clipboard's `target` as another program (xclip) pastes it, waiting up to `ms`
// milliseconds; empty when nothing comes.
QByteArray PasteClipboard(const char* target, int ms = 10000);
// The clipboard's PNG picture so pasted, in RGB32; null when none comes.
QImage PastedImage(int ms = 10000);
// Another program (xclip) takes the clipboard with `text`, as a user copying text does:
// it ends a keeper an earlier test left, and a picture on it can only come later.
void CopyText(const QByteArray& text = "some text");

// Polls `condition` while letting events run, up to `ms` milliseconds.
bool WaitFor(const std::function<bool()>& condition, int ms = 5000);

// The geometry of an X window as the X server sees it (root coordinates).
QRect WindowGeometry(const QString& window);
bool IsViewable(const QString& window);
// Moves an X window to `place` and waits until it stands there.
bool MoveWindow(const QString& window, QPoint place);
// A screenshot of the whole screen, kept in the test X server's folder for a look.
QImage Screenshot(const QString& name);

// A DWORD of the program's settings key in the store under `configHome`; INT_MIN when
// it is missing or of another type.
int StoredInteger(const QString& configHome, const char* name);
// The frame's rectangle and the remote control's place as stored under `configHome`.
QRect StoredFrame(const QString& configHome);
QPoint StoredRemote(const QString& configHome);

// The program as a test runs it: a fresh settings folder, the test's services, and the
// program over them between start() and stop().
class OrvHarness {
public:
    OrvHarness() = default;
    ~OrvHarness() { stop(); }
    OrvHarness(const OrvHarness&) = delete;
    OrvHarness& operator=(const OrvHarness&) = delete;

    // Makes the program: the remote control, then the frame (hidden).
    void start();
    // Ends it: the frame goes first, then the remote control, each storing its settings.
    void stop();

    TempConfigHome Home;
    TestServices Services;
    std::optional<Orv> App;
    TControlForm* ControlForm = nullptr;
    TMainForm* MainForm = nullptr;
};

// A test of the running program, started before each test and stopped after it.
class OrvTest : public testing::Test, public OrvHarness {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }
};
