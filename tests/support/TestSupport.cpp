#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QThread>
#include <QtEndian>
#include <climits>

#include "app/Settings.h"
#include "desktop/Screen.h"
#include "settings/Registry.h"

TempConfigHome::TempConfigHome() : Previous(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", Dir.path().toLocal8Bit());
}

TempConfigHome::~TempConfigHome() {
    qputenv("XDG_CONFIG_HOME", Previous);
}

void TempConfigHome::writeStore(const QByteArray& text) const {
    WriteStoreFile(Dir.path(), text);
}

QByteArray TempConfigHome::readStore() const {
    QFile f(storePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

bool WriteFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QImage DistinctPixels(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x & 0xff, y & 0xff, (x >> 8) | (y >> 8) << 4));
    return picture;
}

QStringList PrivateBusArguments(const QString& folder) {
    const QString config = folder + "/bus.conf";
    if (!WriteFile(config,
                   QString("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                           "<auth>EXTERNAL</auth><policy context=\"default\">"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                       .arg(folder)
                       .toUtf8()))
        return {};
    return {"--config-file=" + config, "--print-address", "--nofork"};
}

QString ProgramKeySection() {
    return QStringLiteral("HKEY_LOCAL_MACHINE\\") + SettingsKey;
}

QString DesktopKeySection() {
    return QStringLiteral("HKEY_CURRENT_USER\\") + DesktopKey;
}

QByteArray StoreText(const QByteArray& valueLines, const QString& section) {
    return "REGEDIT4\n\n[" + section.toUtf8() + "]\n" + valueLines;
}

void WriteStoreFile(const QString& configHome, const QByteArray& text) {
    QDir().mkpath(configHome + "/Quenmark");
    QFile f(configHome + "/Quenmark/orv.reg");
    f.open(QIODevice::WriteOnly);
    f.write(text);
}

void WriteStore(const QString& configHome,
                std::initializer_list<std::pair<const char*, int>> values) {
    QByteArray lines;
    for (const auto& [name, value] : values)
        lines += QString("\"%1\"=dword:%2\n")
                     .arg(name)
                     .arg(uint32_t(value), 8, 16, QChar('0'))
                     .toLatin1();
    WriteStoreFile(configHome, StoreText(lines));
}

QString TestXDir() {
    return qEnvironmentVariable("ORV_TEST_XDIR", QStringLiteral(ORV_TEST_XDIR));
}

QString TestDisplay() {
    QFile f(TestXDir() + "/display");
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
}

QString RunCommand(const QString& program, const QStringList& args, int* exitCode) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

xcb_connection_t* XConnection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_screen_t* XScreen() {
    return xcb_setup_roots_iterator(xcb_get_setup(XConnection())).data;
}

QString XDo(const QStringList& args) {
    return RunCommand(QStringLiteral("xdotool"), args);
}

void MouseDrag(QPoint from, QPoint by, int steps, int button,
               const std::function<void(int step, QPoint at)>& afterStep) {
    auto moveTo = [](QPoint p) {
        return QStringList{"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())};
    };
    const QStringList press = moveTo(from) + QStringList{"mousedown", QString::number(button)};
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + by * i / steps;
        XDo((i == 1 ? press : QStringList()) + moveTo(p));
        if (afterStep) afterStep(i, p);
    }
    XDo({"mouseup", QString::number(button)});
}

void MouseSweep(const QList<QPoint>& path, int button) {
    // No --sync: xdotool's events reach the server in order, and a --sync move to where
    // the pointer already is would wait for a movement that never comes.
    QStringList args{"mousemove", QString::number(path.first().x()),
                     QString::number(path.first().y()), "mousedown", QString::number(button)};
    for (QPoint p : path.mid(1))
        args << "mousemove" << QString::number(p.x()) << QString::number(p.y());
    XDo(args + QStringList{"mouseup", QString::number(button)});
}

QByteArray PasteClipboard(const char* target, int ms) {
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", target, "-o"});
    if (!xclip.waitForFinished(ms) || xclip.exitCode() != 0) return {};
    return xclip.readAllStandardOutput();
}

QImage PastedImage(int ms) {
    return QImage::fromData(PasteClipboard("image/png", ms), "PNG")
        .convertToFormat(QImage::Format_RGB32);
}

void CopyText(const QByteArray& text) {
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-i"});
    xclip.write(text);
    xclip.closeWriteChannel();
    xclip.waitForFinished(10000);
}

bool WaitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

QRect WindowGeometry(const QString& window) {
    const QString out = RunCommand(QStringLiteral("xwininfo"), {"-id", window});
    auto field = [&](const char* name) {
        const auto m = QRegularExpression(QString("%1:\\s+(-?\\d+)").arg(name)).match(out);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

QImage Screenshot(const QString& name) {
    const QString file = TestXDir() + QStringLiteral("/%1.png").arg(name);
    RunCommand(QStringLiteral("import"), {"-window", "root", file});
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

bool IsViewable(const QString& window) {
    return RunCommand(QStringLiteral("xwininfo"), {"-id", window}).contains("IsViewable");
}

bool MoveWindow(const QString& window, QPoint place) {
    XDo({"windowmove", "--sync", window, QString::number(place.x()), QString::number(place.y())});
    return WaitFor([&] { return WindowGeometry(window).topLeft() == place; });
}

int StoredInteger(const QString& configHome, const char* name) {
    QFile f(configHome + "/Quenmark/orv.reg");
    if (!f.open(QIODevice::ReadOnly)) return INT_MIN;
    const auto v = RegFile::parse(f.readAll()).value(ProgramKeySection(), name);
    if (!v || v->Type != uint32_t(RegType::Dword) || v->Data.size() != 4) return INT_MIN;
    return qFromLittleEndian<qint32>(v->Data.constData());
}

QRect StoredFrame(const QString& configHome) {
    return QRect(StoredInteger(configHome, "CropLeft"), StoredInteger(configHome, "CropTop"),
                 StoredInteger(configHome, "CropWidth"), StoredInteger(configHome, "CropHeight"));
}

QPoint StoredRemote(const QString& configHome) {
    return QPoint(StoredInteger(configHome, "Left"), StoredInteger(configHome, "Top"));
}

PrivateXServer::PrivateXServer(const QString& screen) : PreviousDisplay(qgetenv("DISPLAY")) {
    QProcess start;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORV_TEST_SCREEN", screen);
    for (const char* name : {"ORV_TEST_DPI", "ORV_TEST_WM"})
        env.remove(name);
    start.setProcessEnvironment(env);
    start.start(QStringLiteral(ORV_SOURCE_DIR "/scripts/test-xserver"), {"start", Dir.path()});
    if (!start.waitForFinished(30000) || start.exitCode() != 0) return;
    QFile f(Dir.path() + "/display");
    if (!f.open(QIODevice::ReadOnly)) return;
    Display = QString::fromLocal8Bit(f.readAll()).trimmed();
    qputenv("DISPLAY", Display.toLocal8Bit());
}

PrivateXServer::~PrivateXServer() {
    qputenv("DISPLAY", PreviousDisplay);
    QProcess::execute(QStringLiteral(ORV_SOURCE_DIR "/scripts/test-xserver"), {"stop", Dir.path()});
}

qint64 PrivateXServer::pid() const {
    QFile f(Dir.path() + "/xvfb.pid");
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

namespace {
void Sync(xcb_connection_t* c) {
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

xcb_screen_t* ScreenOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data;
}
} // namespace

RootPattern::RootPattern()
    : RootPattern(XConnection(),
                  DistinctPixels(QSize(XScreen()->width_in_pixels, XScreen()->height_in_pixels))) {}

RootPattern::RootPattern(xcb_connection_t* c, const QImage& picture)
    : Picture(picture.convertToFormat(QImage::Format_RGB32)), C(c) {
    xcb_screen_t* s = ScreenOf(c);
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, s->root_depth, pixmap, s->root, uint16_t(Picture.width()),
                      uint16_t(Picture.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    const int rows = 64 * 1024 / int(Picture.bytesPerLine());
    for (int y = 0; y < Picture.height(); y += rows) {
        const int n = std::min(rows, Picture.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(Picture.width()),
                      uint16_t(n), 0, int16_t(y), 0, s->root_depth,
                      uint32_t(Picture.bytesPerLine() * n), Picture.constScanLine(y));
    }
    xcb_free_gc(c, gc);
    setBackground(XCB_CW_BACK_PIXMAP, pixmap);
    xcb_free_pixmap(c, pixmap); // the root window keeps its own reference
    Sync(c);
}

RootPattern::~RootPattern() {
    setBackground(XCB_CW_BACK_PIXEL, ScreenOf(C)->black_pixel);
    Sync(C);
}

void RootPattern::setBackground(uint32_t mask, uint32_t value) {
    const xcb_window_t root = ScreenOf(C)->root;
    xcb_change_window_attributes(C, root, mask, &value);
    xcb_clear_area(C, 0, root, 0, 0, 0, 0);
}

OrvProcess::OrvProcess(const QString& configHome) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", configHome);
    env.remove("QT_QPA_PLATFORM");
    // An X session on the test server, whatever session the tests were started from.
    for (const char* wayland : {"WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "SWAYSOCK"})
        env.remove(wayland);
    Proc.setProcessEnvironment(env);
    Proc.setProgram(QStringLiteral(ORV_BINARY));
    Proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

OrvProcess::~OrvProcess() {
    if (Proc.state() != QProcess::NotRunning) {
        Proc.kill();
        Proc.waitForFinished(5000);
    }
}

bool OrvProcess::start() {
    Proc.start();
    if (!Proc.waitForStarted(5000)) return false;
    const QString pid = QString::number(Proc.processId());
    auto find = [&](const char* title, QString& id) {
        const QStringList ids = XDo({"search", "--all", "--onlyvisible", "--pid", pid, "--name",
                                     QString("^%1$").arg(title)})
                                    .split('\n', Qt::SkipEmptyParts);
        if (ids.isEmpty()) return false;
        id = ids.first();
        return true;
    };
    return WaitFor(
        [&] { return find("Orvilo!", remoteWindow) && find("ORV! Capture frame", frameWindow); },
        10000);
}

void ClearHintsInPreferences(OrvProcess& orv) {
    const auto findDialog = [&] {
        return XDo({"search", "--all", "--onlyvisible", "--pid",
                    QString::number(orv.process().processId()), "--name", "^ORV! Preferences$"})
            .section('\n', 0, 0);
    };
    XDo({"mousemove", "--sync", "--window", orv.remoteWindow, "72", "183", "click", "1"});
    QString dialog;
    ASSERT_TRUE(WaitFor([&] { return !(dialog = findDialog()).isEmpty(); }));
    EXPECT_FALSE(IsViewable(orv.frameWindow)); // hidden while the dialog is open
    const QRect client = WindowGeometry(dialog);
    const int ppi = platform::ScreenPixelsPerInch();
    EXPECT_EQ(client.size(), QSize(platform::ScaleToPpi(373, ppi), platform::ScaleToPpi(241, ppi)));
    // Centred on the screen; the window manager may shift it by its border's pixel.
    const QPoint offCentre = client.center() - QRect(0, 0, 1024, 768).center();
    EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << "," << offCentre.y();
    // OK has the focus; three tabs reach the box.
    XDo({"windowactivate", "--sync", dialog});
    XDo({"key", "--delay", "50", "Tab", "Tab", "Tab", "space", "Return"});
    EXPECT_TRUE(WaitFor([&] { return findDialog().isEmpty(); }));
    EXPECT_TRUE(WaitFor([&] { return IsViewable(orv.frameWindow); }));
}

bool OrvProcess::waitForExit(int ms) {
    return Proc.state() == QProcess::NotRunning || Proc.waitForFinished(ms);
}

void OrvProcess::terminate() {
    Proc.terminate();
}

#include "app/Application.h"
#include "frame/CaptureFrame.h"
#include "remote/RemoteControl.h"

TestServices::TestServices() {
    if (auto* app = dynamic_cast<TApplication*>(qApp)) {
        PreviousReport = app->errorReport();
        app->setErrorReport(&Desktop);
    }
}

TestServices::~TestServices() {
    if (auto* app = dynamic_cast<TApplication*>(qApp)) app->setErrorReport(PreviousReport);
}

platform::Services& TestServices::services() {
    if (!Services)
        Services.emplace(
            platform::Services{*Screen, Desktop, *FileDialogs, *SaveDialogs, *Printing, Help});
    return *Services;
}

void OrvHarness::start() {
    App.emplace(Services.services());
    ControlForm = &App->remote();
    MainForm = &App->frame();
}

void OrvHarness::stop() {
    App.reset();
    ControlForm = nullptr;
    MainForm = nullptr;
}
