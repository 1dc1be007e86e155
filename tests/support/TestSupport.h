#pragma once

#include "platform/Desktop.h"

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>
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
    RecordingDesktop() { platform::setDesktop(this); }
    ~RecordingDesktop() override { platform::setDesktop(nullptr); }
    void ShowError(const QString& text) override { Errors << text; }
    void ShowMessage(const QString& text) override { Messages << text; }
    void OpenUrl(const QUrl& url, const QString& failure) override {
        Urls << url;
        if (RealOpener) return Desktop::OpenUrl(url, failure);
        if (!OpenSucceeds) ShowMessage(failure);
    }
    QStringList Errors;
    QStringList Messages;
    QList<QUrl> Urls;
    bool OpenSucceeds = true;
    bool RealOpener = false; // the user's opener runs and reports its failures
};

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

// A root window background in which no two pixels of the screen are alike. As the
// background it comes back wherever a window goes away, as a user's desktop does.
class RootPattern {
public:
    RootPattern();
    ~RootPattern();
    QImage Picture;
};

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

// The real orv, started with its settings in `configHome`.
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

// Polls `condition` while letting events run, up to `ms` milliseconds.
bool WaitFor(const std::function<bool()>& condition, int ms = 5000);

// The geometry of an X window as the X server sees it (root coordinates).
QRect WindowGeometry(const QString& window);
bool IsViewable(const QString& window);
// A screenshot of the whole screen, kept in the test X server's folder for a look.
QImage Screenshot(const QString& name);

// A DWORD of the program's settings key in the store under `configHome`; INT_MIN when
// it is missing or of another type.
int StoredInteger(const QString& configHome, const char* name);

// The two permanent windows, created and destroyed in the program's order.
class OrvForms {
public:
    OrvForms();  // creates ControlForm, then MainForm (hidden)
    ~OrvForms(); // destroys MainForm, then ControlForm: both store their settings
    void destroy();
};
