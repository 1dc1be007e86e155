#pragma once

#include "app/Orv.h"
#include "desktop/DesktopSession.h"
#include "desktop/DesktopShell.h"
#include "desktop/FileDialogs.h"
#include "desktop/HelpBook.h"
#include "desktop/SaveDialogs.h"
#include "desktop/Services.h"
#include "print/Printer.h"
#include "x11/ScreenGrabber.h"

#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <xcb/xcb.h>

namespace orv {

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
class RecordingDesktop : public DesktopShell {
public:
    void showError(const QString& text) override { errors << text; }
    void showMessage(const QString& text) override {
        if (onMessage) onMessage();
        messages << text;
    }
    void openUrl(const QUrl& url, const QString& failure) override {
        urls << url;
        if (realOpener) return DesktopShell::openUrl(url, failure);
        if (!openSucceeds) showMessage(failure);
    }
    QStringList errors;
    QStringList messages;
    QList<QUrl> urls;
    bool openSucceeds = true;
    std::function<void()> onMessage; // runs while a message would be up
    bool realOpener = false;         // the user's opener runs and reports its failures
};

// The platform services of a test: the recording desktop, and the real services elsewhere
// (the desktop session chosen as the program chooses it) until the test points one at a
// double of its own, before the windows are made.
class TestServices {
public:
    TestServices(); // the application's error report goes to Desktop while this lives
    ~TestServices();
    TestServices(const TestServices&) = delete;
    TestServices& operator=(const TestServices&) = delete;

    RecordingDesktop desktop;
    HelpBook help{desktop};
    std::unique_ptr<DesktopSession> session = chooseDesktopSession();
    ScreenSource* screen = &m_realScreen;
    FileDialogs* fileDialogs = &m_realFileDialogs;
    SaveDialogs* saveDialogs = &m_realSaveDialogs;
    Printing* printing = &m_realPrinting;

    // The services as the windows take them, fixed at the first call.
    Services& services();

private:
    X11ScreenSource m_realScreen;
    FileDialogs m_realFileDialogs;
    SaveDialogs m_realSaveDialogs;
    Printing m_realPrinting;
    std::optional<Services> m_services;
    DesktopShell* m_previousReport = nullptr;
};

// The whole file `path`; "(missing)" when it cannot be read.
QByteArray readFile(const QString& path);
// Writes `data` as the whole file `path`; false when it cannot.
[[nodiscard]] bool writeFile(const QString& path, const QByteArray& data);

// A picture in which no two pixels of a screen are alike: each names its own place.
QImage distinctPixels(QSize size);

// The arguments that run dbus-daemon as a private session bus listening in `folder`, where
// its configuration is written (anyone may own any name and see every message); none when
// that cannot be written. The bus prints its address as its first line.
QStringList privateBusArguments(const QString& folder);

// The size of a BMP file's headers, before its rows.
constexpr int bmpHeaderBytes = 54;

// The program's settings key and the desktop's, as the store's sections name them.
QString programKeySection();
QString desktopKeySection();
// The text of a store file: the REGEDIT4 line, then `section` with the given value lines.
QByteArray storeText(const QByteArray& valueLines, const QString& section = programKeySection());
// Writes `text` as the store under the settings folder `configHome`.
void writeStoreFile(const QString& configHome, const QByteArray& text);
// A store under `configHome` holding these DWORDs of the program's key.
void writeStore(const QString& configHome,
                std::initializer_list<std::pair<const char*, int>> values);

// A fresh settings folder for one test: XDG_CONFIG_HOME points into it while it lives.
class TempConfigHome {
public:
    TempConfigHome();
    ~TempConfigHome();
    QString path() const { return m_dir.path(); }
    QString storePath() const { return m_dir.path() + "/Quenmark/orv.reg"; }
    void writeStore(const QByteArray& text) const;
    QByteArray readStore() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// The program's language while this lives, as the program takes it from the user's
// locale: its catalogue in the build folder and Qt's own, for the windows made meanwhile.
// "en" installs none.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const QString& language);
    ~ScopedLanguage();
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    QLocale m_previous;
};

// A folder holding the compiled locale `name` (de_DE.UTF-8, ...) for LOCPATH, made there by
// localedef, as a machine with that locale installed has it; "" when it cannot be made.
QString compiledLocaleFolder(const QString& name);

// --- desktop tests: the real program on the private X server -----------------------

// The folder of the test X server: ORV_TEST_XDIR where set (the fixture under another
// window manager), else the default fixture's.
QString testXDir();
// The display name the fixture wrote there ("" when the fixture did not run).
QString testDisplay();

// Runs a command to its end and returns its standard output (trimmed).
QString runCommand(const QString& program, const QStringList& args, int* exitCode = nullptr);
// This test program's own connection to the test X server, and its screen.
xcb_connection_t* xConnection();
xcb_screen_t* xScreen();

// xdotool with the given arguments.
QString xDo(const QStringList& args);

// Presses `button` at `from`, moves by `by` in `steps` and lets go; `afterStep` runs
// after each step with the pointer's place. The first step goes out with the press, as
// from a quick hand, so it is queued before the program handles the press.
void mouseDrag(QPoint from, QPoint by, int steps, int button = 1,
               const std::function<void(int step, QPoint at)>& afterStep = {});
// Presses `button` at the path's first point, moves through the others with no pause at
// all, as a fast mouse reports them, and lets go at the last.
void mouseSweep(const QList<QPoint>& path, int button = 1);

// An X server with openbox of one test's own (tests/sessions/test-xserver), which the test may
// kill. While it lives, the programs the test starts (orv, xdotool, xwininfo, xclip) use it;
// the test program's own connection stays with the fixture's server.
class PrivateXServer {
public:
    explicit PrivateXServer(const QString& screen = QStringLiteral("1024x768x24"));
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool running() const { return !m_display.isEmpty(); }
    const QString& display() const { return m_display; }
    qint64 pid() const; // the X server's own

private:
    QTemporaryDir m_dir;
    QString m_display;
    QByteArray m_previousDisplay;
};

// A picture as the root window's background, set through `c`: it comes back wherever a
// window goes away, as a user's desktop does. By default, on the fixture's server, one in
// which no two pixels of the screen are alike, and `picture` is then what the screen shows
// with it, once that stands still: a window manager's panels, empty tiles and a
// compositor's own background stand over the root window as on a user's desktop.
class RootPattern {
public:
    RootPattern();
    RootPattern(xcb_connection_t* c, const QImage& picture);
    ~RootPattern();
    RootPattern(const RootPattern&) = delete;
    RootPattern& operator=(const RootPattern&) = delete;
    QImage picture;

private:
    void setBackground(uint32_t mask, uint32_t value);
    xcb_connection_t* m_c;
    xcb_window_t m_desktop = 0;
};

// The real orv, started with its settings in `configHome` on the display that DISPLAY
// names, in English (LANG=C.UTF-8) unless the test sets another environment.
class OrvProcess {
public:
    explicit OrvProcess(const QString& configHome);
    ~OrvProcess();
    bool start(); // waits until both windows are mapped
    bool waitForExit(int ms = 10000);
    void terminate(); // SIGTERM
    QProcess& process() { return m_proc; }
    QString remoteWindow; // X window ids (decimal) of the two windows
    QString frameWindow;
    QString frameTitle = QStringLiteral("ORV! Capture frame"); // as start() looks for it

private:
    QProcess m_proc;
};

// A file that the CUPS fixtures wrote (`KIND/server`, `KIND/output`); empty when missing.
QString cupsFixtureFile(const QString& name);
// Prints through the fixtures' CUPS server `kind` ("letter" with its queue, "none" without)
// for the rest of this test's process; false when the fixture did not run.
bool useCups(const char* kind);

// Opens the preferences with the Preferences button, clears "Show hints" from the keyboard
// and confirms with Enter; checks the dialog's size and place on a 1024 x 768 screen.
void clearHintsInPreferences(OrvProcess& orv);

// The clipboard's `target` as another program (xclip) pastes it, waiting up to `ms`
// milliseconds; empty when nothing comes.
QByteArray pasteClipboard(const char* target, int ms = 10000);
// The clipboard's PNG picture so pasted, in RGB32; null when none comes.
QImage pastedImage(int ms = 10000);
// Another program (xclip) takes the clipboard with `text`, as a user copying text does:
// it ends a keeper an earlier test left, and a picture on it can only come later.
void copyText(const QByteArray& text = "some text");

// Polls `condition` while letting events run, up to `ms` milliseconds.
bool waitFor(const std::function<bool()>& condition, int ms = 5000);

// The geometry of an X window as the X server sees it (root coordinates).
QRect windowGeometry(const QString& window);
bool isViewable(const QString& window);
// Moves an X window to `place` and waits until it stands there.
bool moveWindow(const QString& window, QPoint place);
// A screenshot of the whole screen, kept in the test X server's folder for a look.
QImage screenshot(const QString& name);

// A DWORD of the program's settings key in the store under `configHome`; INT_MIN when
// it is missing or of another type.
int storedInteger(const QString& configHome, const char* name);
// The frame's rectangle and the remote control's place as stored under `configHome`.
QRect storedFrame(const QString& configHome);
QPoint storedRemote(const QString& configHome);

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

    TempConfigHome home;
    TestServices services;
    std::optional<Orv> app;
    RemoteControl* remote = nullptr;
    CaptureFrame* frame = nullptr;
};

// A test of the running program, started before each test and stopped after it.
class OrvTest : public testing::Test, public OrvHarness {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }
};

// What the kernel reports of a folder while this lives: the names made in it and the names
// renamed into it.
class FolderWatch {
public:
    explicit FolderWatch(const QString& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    struct Events {
        QStringList created, movedIn;
    };
    // The events since the last call; with `waitMs`, the first ones to come within it.
    Events take(int waitMs = 0);

private:
    int m_fd;
};

} // namespace orv
