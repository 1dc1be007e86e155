/*
 * Lets tests run the program inside their own process or as a separate one on an X server, and
 * watch it through X tools, screenshots and its stored settings. A test writes a store, starts the
 * program, takes the window ids that start() found and hands them to the geometry and visibility
 * helpers. Most of what passes between the parts is the process environment: the settings folder,
 * display and print server are set there and inherited by child processes, so they must be in
 * place before an OrvProcess is constructed. Nearly everything that happens in another process is
 * awaited by polling with waitFor.
 */
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QThread>
#include <QTranslator>
#include <QtEndian>
#include <climits>
#include <cstring>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "app/Application.h"
#include "app/Settings.h"
#include "core/Translations.h"
#include "desktop/Screen.h"
#include "frame/CaptureFrame.h"
#include "remote/RemoteControl.h"
#include "settings/Registry.h"

namespace orv {

// m_previous takes the default locale before this body runs. installTranslations is handed no
// language, so the new default locale has to be set ahead of it.
ScopedLanguage::ScopedLanguage(const QString& language) {
    QLocale::setDefault(QLocale(language));
    installTranslations(*QCoreApplication::instance(), QStringLiteral(ORV_TRANSLATIONS_DIR));
}

ScopedLanguage::~ScopedLanguage() {
    // Translators are found as children of the application object, so this also takes any that
    // were there before this scope began. Each is removed before its deletion, and the locale goes
    // back last.
    for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    QLocale::setDefault(m_previous);
}

QString compiledLocaleFolder(const QString& name) {
    const QString folder = QStringLiteral(ORV_TEST_LOCALEDIR);
    // The LC_CTYPE file marks a locale compiled by an earlier call, which is then reused.
    if (QFileInfo::exists(folder + '/' + name + QStringLiteral("/LC_CTYPE"))) return folder;
    if (!QDir().mkpath(folder)) return QString();
    // "de_DE.UTF-8" splits at the dot into the input "de_DE" and the charmap "UTF-8".
    const QString input = name.section('.', 0, 0), charmap = name.section('.', 1);
    int status = -1;
    // The slash in the output name makes localedef write a plain folder there instead of adding to
    // the system's locale archive, which would need other rights.
    runCommand(QStringLiteral("localedef"), {"-i", input, "-f", charmap, folder + '/' + name},
               &status);
    return status == 0 ? folder : QString();
}

TempConfigHome::TempConfigHome() : m_previous(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
}

TempConfigHome::~TempConfigHome() {
    // A variable that was unset comes back as an empty one, which the XDG base directory rules
    // treat the same way.
    qputenv("XDG_CONFIG_HOME", m_previous);
}

void TempConfigHome::writeStore(const QByteArray& text) const {
    writeStoreFile(m_dir.path(), text);
}

QByteArray TempConfigHome::readStore() const {
    QFile f(storePath());
    // A missing store and an empty one both read as empty here; readFile tells the two apart.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Red and green hold the low eight bits of x and y; blue holds the next four bits of x in its low
// half and those of y in its high half. Pixel (700, 500) becomes red 188, green 244, blue 2 + 16 =
// 18. Places stay distinct up to 4096 x 4096; beyond that the bits of x run into those of y.
QImage distinctPixels(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x & 0xff, y & 0xff, (x >> 8) | (y >> 8) << 4));
    return picture;
}

QStringList privateBusArguments(const QString& folder) {
    const QString config = folder + "/bus.conf";
    if (!writeFile(config,
                   QString("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                           "<auth>EXTERNAL</auth><policy context=\"default\">"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                       .arg(folder)
                       .toUtf8()))
        return {};
    // The bus chooses its own socket name in the folder, so its address has to be printed to be
    // known. With --nofork the daemon stays the process the caller started, and ending that
    // process ends the bus.
    return {"--config-file=" + config, "--print-address", "--nofork"};
}

QString programKeySection() {
    return QStringLiteral("HKEY_LOCAL_MACHINE\\") + settingsKey;
}

QString desktopKeySection() {
    return QStringLiteral("HKEY_CURRENT_USER\\") + desktopKey;
}

QByteArray storeText(const QByteArray& valueLines, const QString& section) {
    return "REGEDIT4\n\n[" + section.toUtf8() + "]\n" + valueLines;
}

// Replaces the whole store, making its folder first when this is the first write under
// `configHome`.
void writeStoreFile(const QString& configHome, const QByteArray& text) {
    QDir().mkpath(configHome + "/Quenmark");
    QFile f(configHome + "/Quenmark/orv.reg");
    f.open(QIODevice::WriteOnly);
    f.write(text);
}

void writeStore(const QString& configHome,
                std::initializer_list<std::pair<const char*, int>> values) {
    // The cast to unsigned keeps negative numbers at eight hex digits: 300 is written as 0000012c
    // and -1 as ffffffff, which storedInteger reads back as -1.
    QByteArray lines;
    for (const auto& [name, value] : values)
        lines += QString("\"%1\"=dword:%2\n")
                     .arg(name)
                     .arg(uint32_t(value), 8, 16, QChar('0'))
                     .toLatin1();
    writeStoreFile(configHome, storeText(lines));
}

QString testXDir() {
    return qEnvironmentVariable("ORV_TEST_XDIR", QStringLiteral(ORV_TEST_XDIR));
}

QString testDisplay() {
    QFile f(testXDir() + "/display");
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
}

QString runCommand(const QString& program, const QStringList& args, int* exitCode) {
    QProcess p;
    p.start(program, args);
    // This blocks without running the event loop, so windows of the test program itself handle
    // nothing until the command ends.
    p.waitForFinished(30000);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Needs the application to run on Qt's xcb platform. The connection belongs to Qt, so callers must
// not close it.
xcb_connection_t* xConnection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_screen_t* xScreen() {
    return xcb_setup_roots_iterator(xcb_get_setup(xConnection())).data;
}

QString xDo(const QStringList& args) {
    return runCommand(QStringLiteral("xdotool"), args);
}

// `steps` must be at least 1, since the press travels with the first step.
void mouseDrag(QPoint from, QPoint by, int steps, int button,
               const std::function<void(int step, QPoint at)>& afterStep) {
    auto moveTo = [](QPoint p) {
        return QStringList{"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())};
    };
    const QStringList press = moveTo(from) + QStringList{"mousedown", QString::number(button)};
    for (int i = 1; i <= steps; ++i) {
        // Each point is reckoned from the start, not from the last point, so rounding does not add
        // up and the last step lands exactly on from + by. A move by 10 in 3 steps goes to 3, 7
        // and 10.
        const QPoint p = from + by * i / steps;
        xDo((i == 1 ? press : QStringList()) + moveTo(p));
        if (afterStep) afterStep(i, p);
    }
    xDo({"mouseup", QString::number(button)});
}

// The path needs at least one point. The whole sweep is one xdotool command, so no process start
// falls between two movements.
void mouseSweep(const QList<QPoint>& path, int button) {
    // No --sync: xdotool's events reach the server in order, and a --sync move to where
    // the pointer already is would wait for a movement that never comes.
    QStringList args{"mousemove", QString::number(path.first().x()),
                     QString::number(path.first().y()), "mousedown", QString::number(button)};
    for (QPoint p : path.mid(1))
        args << "mousemove" << QString::number(p.x()) << QString::number(p.y());
    xDo(args + QStringList{"mouseup", QString::number(button)});
}

QByteArray pasteClipboard(const char* target, int ms) {
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", target, "-o"});
    // xclip fails when the clipboard does not offer the target. After a timeout, leaving the
    // function destroys the QProcess, which kills the xclip still waiting.
    if (!xclip.waitForFinished(ms) || xclip.exitCode() != 0) return {};
    return xclip.readAllStandardOutput();
}

QImage pastedImage(int ms) {
    return QImage::fromData(pasteClipboard("image/png", ms), "PNG")
        .convertToFormat(QImage::Format_RGB32);
}

void copyText(const QByteArray& text) {
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-i"});
    xclip.write(text);
    // xclip reads to the end of its input before it takes the clipboard, so without this it would
    // wait on. It then leaves a background copy serving the text, and the process started here
    // ends.
    xclip.closeWriteChannel();
    xclip.waitForFinished(10000);
}

// The condition is checked before the clock, so it runs at least once and an already true one
// returns without delay. Time is looked at only between checks: a condition that runs commands can
// take the whole wait past `ms`.
bool waitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns as soon as nothing is pending, so this sleep keeps the loop from
        // spinning.
        QThread::msleep(20);
    }
    return true;
}

// Reads the figures out of xwininfo's text. A field that is not found counts as 0, so a window
// that is gone gives an empty rectangle at the origin. The match minds case, which keeps "Width"
// from matching "Border width".
QRect windowGeometry(const QString& window) {
    const QString out = runCommand(QStringLiteral("xwininfo"), {"-id", window});
    auto field = [&](const char* name) {
        const auto m = QRegularExpression(QString("%1:\\s+(-?\\d+)").arg(name)).match(out);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    // xwininfo gives the corner of a window manager's border round the window.
    const int border = field("Border width");
    return QRect(field("Absolute upper-left X") + border, field("Absolute upper-left Y") + border,
                 field("Width"), field("Height"));
}

QImage screenshot(const QString& name) {
    const QString file = testXDir() + QStringLiteral("/%1.png").arg(name);
    runCommand(QStringLiteral("import"), {"-window", "root", file});
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// A mapped window inside an unmapped parent is reported as "IsUnviewable", which does not contain
// the searched word, so it counts as not viewable.
bool isViewable(const QString& window) {
    return runCommand(QStringLiteral("xwininfo"), {"-id", window}).contains("IsViewable");
}

bool moveWindow(const QString& window, QPoint place) {
    xDo({"windowmove", "--sync", window, QString::number(place.x()), QString::number(place.y())});
    // A window manager may still adjust the place after the move, so the exact corner is polled
    // for; false means it was not reached within waitFor's default time.
    return waitFor([&] { return windowGeometry(window).topLeft() == place; });
}

// Reads and parses the file afresh on each call, so it can be polled while the program is still
// writing settings.
int storedInteger(const QString& configHome, const char* name) {
    QFile f(configHome + "/Quenmark/orv.reg");
    if (!f.open(QIODevice::ReadOnly)) return INT_MIN;
    const auto v = RegFile::parse(f.readAll()).value(programKeySection(), name);
    // The length is checked along with the type because the conversion below reads exactly four
    // bytes.
    if (!v || v->type != uint32_t(RegType::Dword) || v->data.size() != 4) return INT_MIN;
    return qFromLittleEndian<qint32>(v->data.constData());
}

QRect storedFrame(const QString& configHome) {
    return QRect(storedInteger(configHome, "CropLeft"), storedInteger(configHome, "CropTop"),
                 storedInteger(configHome, "CropWidth"), storedInteger(configHome, "CropHeight"));
}

QPoint storedRemote(const QString& configHome) {
    return QPoint(storedInteger(configHome, "Left"), storedInteger(configHome, "Top"));
}

PrivateXServer::PrivateXServer(const QString& screen) : m_previousDisplay(qgetenv("DISPLAY")) {
    QProcess start;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORV_TEST_SCREEN", screen);
    // These may be set for the fixture's server; removing them keeps its choices from reaching
    // this one.
    for (const char* name : {"ORV_TEST_DPI", "ORV_TEST_WM"})
        env.remove(name);
    start.setProcessEnvironment(env);
    start.start(QStringLiteral(ORV_SOURCE_DIR "/tests/sessions/test-xserver"),
                {"start", m_dir.path()});
    // On each early return m_display stays empty, so running() is false and DISPLAY is left as it
    // was.
    if (!start.waitForFinished(30000) || start.exitCode() != 0) return;
    QFile f(m_dir.path() + "/display");
    if (!f.open(QIODevice::ReadOnly)) return;
    m_display = QString::fromLocal8Bit(f.readAll()).trimmed();
    qputenv("DISPLAY", m_display.toLocal8Bit());
}

PrivateXServer::~PrivateXServer() {
    qputenv("DISPLAY", m_previousDisplay);
    // The script gets the folder that start was given, which still exists here because m_dir is
    // destroyed only after this body.
    QProcess::execute(QStringLiteral(ORV_SOURCE_DIR "/tests/sessions/test-xserver"),
                      {"stop", m_dir.path()});
}

// Gives 0 when there is no pid file. Check running() before sending a signal: kill() takes 0 to
// mean the caller's own process group.
qint64 PrivateXServer::pid() const {
    QFile f(m_dir.path() + "/xvfb.pid");
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

namespace {
// A round trip: the server answers requests of a connection in order, so once this reply is here,
// everything sent before it has been carried out. Which request is asked does not matter.
void sync(xcb_connection_t* c) {
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

xcb_screen_t* screenOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto cookie = xcb_intern_atom(c, 0, uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

// A compositing manager owns this selection for as long as it runs. The S0 stands for screen 0,
// the one screenOf returns.
bool compositing(xcb_connection_t* c) {
    auto cookie = xcb_get_selection_owner(c, atom(c, "_NET_WM_CM_S0"));
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(c, cookie, nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    free(reply);
    return owned;
}

QImage rootImage(xcb_connection_t* c) {
    const xcb_screen_t* s = screenOf(c);
    const uint16_t w = s->width_in_pixels, h = s->height_in_pixels;
    auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, s->root, 0, 0, w, h, ~0u);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(c, cookie, nullptr);
    QImage image;
    // The length check accepts only four bytes per pixel, 3145728 for 1024 x 768; anything else
    // gives a null image. The copy is needed because the QImage only wraps the reply's memory,
    // which is freed next.
    if (reply && xcb_get_image_data_length(reply) == w * h * 4)
        image = QImage(xcb_get_image_data(reply), w, h, w * 4, QImage::Format_RGB32).copy();
    free(reply);
    return image;
}
} // namespace

RootPattern::RootPattern()
    : RootPattern(xConnection(),
                  distinctPixels(QSize(xScreen()->width_in_pixels, xScreen()->height_in_pixels))) {
    QImage shown = rootImage(m_c);
    // The screen counts as still when two grabs at least 100 ms apart are equal. The swap makes
    // the newer grab the next one's reference, and if the time runs out the latest grab is used.
    waitFor([&] {
        QThread::msleep(100);
        QImage again = rootImage(m_c);
        std::swap(shown, again);
        return shown == again;
    });
    // Alpha bits the server leaves undefined would spoil comparisons.
    picture = shown.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] |= 0xff000000;
    }
}

// Uploads the picture into a pixmap, then shows that as the background of the root window or,
// under a compositor, of a desktop window. The connection is kept for the destructor and must
// outlive this object.
RootPattern::RootPattern(xcb_connection_t* c, const QImage& picture)
    : picture(picture.convertToFormat(QImage::Format_RGB32)), m_c(c) {
    xcb_screen_t* s = screenOf(c);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, s->root_depth, pixmap, s->root, uint16_t(picture.width()),
                      uint16_t(picture.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // The picture goes up in strips of at most 64 KiB, well under the X protocol's limit for one
    // request. At 1366 pixels a row takes 5464 bytes, so a strip has 11 rows, and 768 rows end
    // with a strip of 9. One row must fit into a strip.
    const int rows = 64 * 1024 / int(picture.bytesPerLine());
    for (int y = 0; y < picture.height(); y += rows) {
        const int n = std::min(rows, picture.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(picture.width()),
                      uint16_t(n), 0, int16_t(y), 0, s->root_depth,
                      uint32_t(picture.bytesPerLine() * n), picture.constScanLine(y));
    }
    xcb_free_gc(c, gc);
    if (compositing(c)) {
        // A compositor paints a background of its own over the root window, dithered anew
        // with each repaint: the pattern is a desktop window then, as a file manager's.
        m_desktop = xcb_generate_id(c);
        const uint32_t background = pixmap;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_desktop, s->root, 0, 0, s->width_in_pixels,
                          s->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual,
                          XCB_CW_BACK_PIXMAP, &background);
        // The type is set before the window is mapped, since window managers read it when they
        // first manage the window.
        const xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_desktop, atom(c, "_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &type);
        xcb_map_window(c, m_desktop);
    } else {
        setBackground(XCB_CW_BACK_PIXMAP, pixmap);
    }
    xcb_free_pixmap(c, pixmap); // the window keeps its own reference
    // Other programs look at the screen through connections of their own, so the pattern must have
    // reached the server before a test goes on.
    sync(c);
}

RootPattern::~RootPattern() {
    // m_desktop is set only when the pattern went onto a window of its own; otherwise the root
    // window itself was changed and is turned black.
    if (m_desktop)
        xcb_destroy_window(m_c, m_desktop);
    else
        setBackground(XCB_CW_BACK_PIXEL, screenOf(m_c)->black_pixel);
    sync(m_c);
}

void RootPattern::setBackground(uint32_t mask, uint32_t value) {
    const xcb_window_t root = screenOf(m_c)->root;
    xcb_change_window_attributes(m_c, root, mask, &value);
    // A new background does not show until the window is cleared; width and height 0 mean up to
    // the window's edges. Both requests are only queued, so callers follow up with sync.
    xcb_clear_area(m_c, 0, root, 0, 0, 0, 0);
}

OrvProcess::OrvProcess(const QString& configHome) {
    // The environment is copied here, so variables set after construction do not reach the
    // program. That includes DISPLAY, so a PrivateXServer has to be made first.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", configHome);
    // The tests may themselves run on another Qt platform, and the program must not inherit that
    // choice.
    env.remove("QT_QPA_PLATFORM");
    // In English, whatever the language of the session the tests run in.
    env.insert("LANG", "C.UTF-8");
    for (const char* language : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(language);
    // An X session on the test server, whatever session the tests were started from.
    for (const char* wayland : {"WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "SWAYSOCK"})
        env.remove(wayland);
    m_proc.setProcessEnvironment(env);
    m_proc.setProgram(QStringLiteral(ORV_BINARY));
    m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

OrvProcess::~OrvProcess() {
    if (m_proc.state() != QProcess::NotRunning) {
        // A kill leaves the program no chance to run its ending code. A test that checks what is
        // stored at exit calls terminate() and waitForExit() before this.
        m_proc.kill();
        m_proc.waitForFinished(5000);
    }
}

bool OrvProcess::start() {
    m_proc.start();
    if (!m_proc.waitForStarted(5000)) return false;
    const QString pid = QString::number(m_proc.processId());
    auto find = [&](const QString& title, QString& id) {
        // With --all a window must match both the process and the title; otherwise xdotool accepts
        // either. The title is used as an anchored regular expression, so special characters in
        // frameTitle would count as such.
        const QStringList ids = xDo({"search", "--all", "--onlyvisible", "--pid", pid, "--name",
                                     QString("^%1$").arg(title)})
                                    .split('\n', Qt::SkipEmptyParts);
        if (ids.isEmpty()) return false;
        id = ids.first();
        return true;
    };
    if (!waitFor([&] { return find(programTitle, remoteWindow) && find(frameTitle, frameWindow); },
                 10000))
        return false;
    // A window manager that borders a window the program then moves out by the border's
    // width (dwm) shows it a moment off its place first.
    QRect frame = windowGeometry(frameWindow), remote = windowGeometry(remoteWindow);
    // Ready means that both windows kept their geometry between two looks at least 30 ms apart,
    // each look becoming the reference for the next. Tests can then rely on places they compute
    // from it.
    return waitFor([&] {
        QThread::msleep(30);
        const QRect nowFrame = windowGeometry(frameWindow),
                    nowRemote = windowGeometry(remoteWindow);
        const bool still = nowFrame == frame && nowRemote == remote;
        frame = nowFrame;
        remote = nowRemote;
        return still;
    });
}

QString cupsFixtureFile(const QString& name) {
    QFile f(QStringLiteral(ORV_TEST_CUPSDIR "/") + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
}

bool useCups(const char* kind) {
    const QString server = cupsFixtureFile(QString("%1/server").arg(kind));
    if (server.isEmpty()) return false;
    qputenv("CUPS_SERVER", server.toLocal8Bit());
    // Either variable would name a default printer ahead of the one the fixture's server gives.
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    return true;
}

void clearHintsInPreferences(OrvProcess& orv) {
    const auto findDialog = [&] {
        return xDo({"search", "--all", "--onlyvisible", "--pid",
                    QString::number(orv.process().processId()), "--name", "^ORV! Preferences$"})
            .section('\n', 0, 0);
    };
    // The point counts from the corner of the remote control's window, so the click finds the
    // button wherever that window stands.
    xDo({"mousemove", "--sync", "--window", orv.remoteWindow, "72", "183", "click", "1"});
    QString dialog;
    // The id found by the last poll stays in `dialog`. When this check fails only this function
    // returns, so the calling test goes on unless it looks for the failure.
    ASSERT_TRUE(waitFor([&] { return !(dialog = findDialog()).isEmpty(); }));
    EXPECT_FALSE(isViewable(orv.frameWindow)); // hidden while the dialog is open
    const QRect client = windowGeometry(dialog);
    const int ppi = screenPixelsPerInch();
    EXPECT_EQ(client.size(), QSize(scaleToPpi(373, ppi), scaleToPpi(241, ppi)));
    // Centred on the screen; the window manager may shift it by its border's pixel.
    const QPoint offCentre = client.center() - QRect(0, 0, 1024, 768).center();
    // The distance is the sum of both offsets, so one pixel each way still passes.
    EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << "," << offCentre.y();
    // OK has the focus; three tabs reach the box.
    xDo({"windowactivate", "--sync", dialog});
    xDo({"key", "--delay", "50", "Tab", "Tab", "Tab", "space", "Return"});
    EXPECT_TRUE(waitFor([&] { return findDialog().isEmpty(); }));
    EXPECT_TRUE(waitFor([&] { return isViewable(orv.frameWindow); }));
}

bool OrvProcess::waitForExit(int ms) {
    // waitForFinished returns false for a process that has already ended, so the state is asked
    // first.
    return m_proc.state() == QProcess::NotRunning || m_proc.waitForFinished(ms);
}

void OrvProcess::terminate() {
    m_proc.terminate();
}

TestServices::TestServices() {
    // With an application object of another type there is no report to redirect, and both this and
    // the destructor do nothing.
    if (auto* app = dynamic_cast<Application*>(qApp)) {
        m_previousReport = app->errorReport();
        app->setErrorReport(&desktop);
    }
}

TestServices::~TestServices() {
    // Runs before `desktop` is destroyed, so the application does not keep a pointer to it.
    if (auto* app = dynamic_cast<Application*>(qApp)) app->setErrorReport(m_previousReport);
}

// Built from the pointers as they stand at the first call, which OrvHarness::start() makes;
// pointing `screen` or another at a double after that has no effect.
Services& TestServices::services() {
    if (!m_services)
        m_services.emplace(
            Services{*screen, *session, desktop, *fileDialogs, *saveDialogs, *printing, help});
    return *m_services;
}

void OrvHarness::start() {
    app.emplace(services.services());
    remote = &app->remote();
    frame = &app->frame();
}

// May be called again after the program is gone: OrvTest stops it in TearDown and the harness's
// destructor calls this once more.
void OrvHarness::stop() {
    app.reset();
    remote = nullptr;
    frame = nullptr;
}

// Non-blocking, because take() reads until nothing is left and would otherwise hang on its last
// read. The watch covers the folder itself, not its subfolders.
FolderWatch::FolderWatch(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
}

FolderWatch::~FolderWatch() {
    ::close(m_fd);
}

FolderWatch::Events FolderWatch::take(int waitMs) {
    Events events;
    pollfd ready{m_fd, POLLIN, 0};
    // The wait ends with the first event; later ones are included only if they have arrived by the
    // time of the reads.
    if (waitMs > 0) ::poll(&ready, 1, waitMs);
    alignas(inotify_event) char buffer[65536];
    for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            const QString name = e->len ? QFile::decodeName(e->name) : QString();
            (e->mask & IN_CREATE ? events.created : events.movedIn) << name;
            // Events vary in length: `len` counts the name with its padding zeros. A header of 16
            // bytes and a short name padded to 16 put the next event 32 bytes on.
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    return events;
}

} // namespace orv
