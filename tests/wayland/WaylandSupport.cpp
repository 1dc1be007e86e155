#include "tests/wayland/WaylandSupport.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace orv {

namespace {

QString sessionFile(const QString& name) {
    QFile f(sessionDir() + '/' + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
}

// The session's env file as NAME=value pairs.
QProcessEnvironment sessionFileEnvironment() {
    QProcessEnvironment env;
    // Only the first '=' separates, as values may hold more: A=unix:path=/x gives the name A and
    // the value unix:path=/x.
    for (const QString& line : sessionFile(QStringLiteral("env")).split('\n', Qt::SkipEmptyParts))
        env.insert(line.section('=', 0, 0), line.section('=', 1));
    return env;
}

// The environment of a program of the session: the tests' own, with the session's.
QProcessEnvironment clientEnvironment(const QProcessEnvironment& extra) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(sessionEnvironment());
    env.insert(extra);
    return env;
}

} // namespace

QString sessionDir() {
    return qEnvironmentVariable("ORV_TEST_WAYLAND_DIR", QStringLiteral(ORV_TEST_WAYLANDDIR));
}

QProcessEnvironment sessionEnvironment() {
    QProcessEnvironment env = sessionFileEnvironment();
    env.remove(QStringLiteral("ORV_SESSION_USER"));
    env.remove(QStringLiteral("ORV_DESKTOP"));
    return env;
}

QString sessionUser() {
    return sessionFileEnvironment().value(QStringLiteral("ORV_SESSION_USER"));
}

QString sessionDesktop() {
    return sessionFileEnvironment().value(QStringLiteral("ORV_DESKTOP"));
}

bool onSway() {
    return sessionDesktop() == QLatin1String("sway");
}

QString sessionUnavailable() {
    return sessionFile(QStringLiteral("unavailable"));
}

void prepareInSession(QProcess& process, const QString& program, const QStringList& args,
                      const QProcessEnvironment& env) {
    process.setProcessEnvironment(clientEnvironment(env));
    if (geteuid() == 0) {
        // setpriv runs the program in its own place: its process id is the program's.
        const QString user = QStringLiteral("--reuid=%1").arg(sessionUser());
        process.setProgram(QStringLiteral("setpriv"));
        process.setArguments(
            QStringList{user, "--regid=" + sessionUser(), "--init-groups", "--", program} + args);
    } else {
        process.setProgram(program);
        process.setArguments(args);
    }
}

QByteArray runInSession(const QString& program, const QStringList& args,
                        const QProcessEnvironment& extra, const QByteArray& input) {
    QProcess p;
    prepareInSession(p, program, args, extra);
    p.start();
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// In the session's folder, not the temporary one: a home folder there, as on a real
// machine, shows what the program leaves behind.
SessionFolder::SessionFolder() : m_dir(sessionDir() + QStringLiteral("/folder-XXXXXX")) {
    give(m_dir.path());
}

void SessionFolder::give(const QString& path) const {
    if (geteuid() != 0) return;
    const passwd* user = getpwnam(sessionUser().toLocal8Bit().constData());
    if (user && chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) != 0)
        perror("chown");
}

QImage grabScreen() {
    if (!onSway())
        return QImage::fromData(
                   runInSession(QStringLiteral(ORV_COMPOSITOR_SCREENSHOT), {sessionDesktop()}),
                   "PNG")
            .convertToFormat(QImage::Format_RGB32);
    QProcess grim;
    grim.setProcessEnvironment(clientEnvironment({}));
    grim.start(QStringLiteral("grim"), {"-t", "ppm", "-"});
    if (!grim.waitForFinished(30000) || grim.exitCode() != 0) return {};
    return QImage::fromData(grim.readAllStandardOutput(), "PPM")
        .convertToFormat(QImage::Format_RGB32);
}

QImage background() {
    return QImage(sessionDir() + QStringLiteral("/run/background.png"))
        .convertToFormat(QImage::Format_RGB32);
}

int desktopBarRows(const QImage& screen) {
    const QImage desktop = background();
    int rows = 0;
    while (rows < screen.height() && differentPixels(screen.copy(0, rows, screen.width(), 1),
                                                     desktop.copy(0, rows, desktop.width(), 1)))
        ++rows;
    return rows;
}

QJsonObject swayNode(const QString& window) {
    QProcess swaymsg;
    swaymsg.setProcessEnvironment(clientEnvironment({}));
    swaymsg.start(QStringLiteral("swaymsg"), {"-r", "-t", "get_tree"});
    if (!swaymsg.waitForFinished(10000)) return {};
    const std::function<QJsonObject(const QJsonObject&)> find = [&](const QJsonObject& node) {
        if (node.value("window").toVariant().toString() == window) return node;
        for (const char* list : {"nodes", "floating_nodes"})
            for (const QJsonValue& child : node.value(list).toArray())
                if (const QJsonObject found = find(child.toObject()); !found.isEmpty())
                    return found;
        return QJsonObject();
    };
    return find(QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object());
}

QRect shownRect(const QString& window) {
    if (!onSway()) return windowGeometry(window);
    const QJsonObject rect = swayNode(window).value("rect").toObject();
    return QRect(rect.value("x").toInt(), rect.value("y").toInt(), rect.value("width").toInt(),
                 rect.value("height").toInt());
}

namespace {
QByteArray paste(const QString& type) {
    if (sessionDesktop() == QLatin1String("gnome"))
        return runInSession(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", type, "-o"});
    return runInSession(QStringLiteral("wl-paste"), {"-n", "-t", type});
}
} // namespace

QImage sessionPastedImage() {
    return QImage::fromData(paste(QStringLiteral("image/png")), "PNG")
        .convertToFormat(QImage::Format_RGB32);
}

QByteArray pastedText() {
    return paste(QStringLiteral("text/plain"));
}

void sessionCopyText(const QByteArray& text) {
    if (sessionDesktop() == QLatin1String("gnome"))
        runInSession(QStringLiteral("xclip"), {"-selection", "clipboard"}, {}, text);
    else
        runInSession(QStringLiteral("wl-copy"), {}, {}, text);
}

int differentPixels(const QImage& got, const QImage& want) {
    if (got.size() != want.size()) return -1;
    int wrong = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if ((got.pixel(x, y) & 0xffffff) != (want.pixel(x, y) & 0xffffff)) ++wrong;
    return wrong;
}

// --- the pointer ---------------------------------------------------------------------

namespace {
// Whether the X server has the pointer at `at` over one of its windows, not over the root.
bool xPointerOverWindowAt(QPoint at) {
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(
        xConnection(), xcb_query_pointer(xConnection(), xScreen()->root), nullptr);
    const bool over =
        reply && QPoint(reply->root_x, reply->root_y) == at && reply->child != XCB_WINDOW_NONE;
    free(reply);
    return over;
}

QByteArray moveCommand(QPoint at) {
    return QStringLiteral("move %1 %2\n").arg(at.x()).arg(at.y()).toLatin1();
}
} // namespace

SessionPointer::SessionPointer() {
    m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList size{QString::number(xScreen()->width_in_pixels),
                           QString::number(xScreen()->height_in_pixels)};
    // mutter has no Wayland protocol for it, but a remote desktop session on the session
    // bus, which admits the session's user only. kwin trusts the tests' pointer by its
    // desktop entry, which it finds through the process's executable: the session's user
    // runs it there too.
    if (onSway()) {
        m_proc.setProcessEnvironment(clientEnvironment({}));
        m_proc.start(QStringLiteral(ORV_VIRTUAL_POINTER), size);
    } else {
        prepareInSession(m_proc,
                         sessionDesktop() == QLatin1String("gnome")
                             ? QStringLiteral(ORV_REMOTE_DESKTOP_POINTER)
                             : QStringLiteral(ORV_VIRTUAL_POINTER),
                         size, {});
        m_proc.start();
    }
    m_ready = m_proc.waitForReadyRead(10000) && m_proc.readLine().trimmed() == "ok";
}

SessionPointer::~SessionPointer() {
    m_proc.closeWriteChannel();
    if (!m_proc.waitForFinished(5000)) m_proc.kill();
}

void SessionPointer::send(const QByteArray& commands) {
    m_proc.write(commands);
    m_proc.waitForBytesWritten(5000);
}

void SessionPointer::sync() {
    send("sync\n");
    while (!m_proc.canReadLine())
        if (!m_proc.waitForReadyRead(5000)) return;
    m_proc.readLine();
}

bool SessionPointer::moveTo(QPoint at, bool overXWindow) {
    send(moveCommand(at));
    sync();
    if (!overXWindow) return true;
    // The last steps stay inside the window, where XWayland has the place right. XWayland
    // hears of the pointer only over its own windows and keeps the place it last had there,
    // which may be `at` from an earlier click while the compositor does not show the
    // window yet: so XWayland has the pointer once it has followed it beside and back. The
    // compositors give a new window the pointer only a moment after X has mapped and placed
    // it, as a hand that finds the button not there yet moves again. And XWayland has
    // given a press that came at once to the root window, where no program gets it, though
    // it had just reported the pointer over the window: the hand presses once it has seen
    // the pointer stay there for a few polls.
    const QPoint beside = at + QPoint(at.x() > 0 ? -1 : 1, 0);
    const auto followed = [&](QPoint to) {
        send(moveCommand(to));
        sync();
        return waitFor([&] { return xPointerOverWindowAt(to); }, 100);
    };
    int seen = 0; // polls in a row that found the pointer still there
    return waitFor(
        [&] {
            if (seen == 0) {
                const bool besideFollowed = followed(beside); // and on to `at` all the same
                if (!followed(at) || !besideFollowed) return false;
            }
            sync();
            seen = xPointerOverWindowAt(at) ? seen + 1 : 0;
            return seen == 3;
        },
        2000);
}

void SessionPointer::press(int button) {
    send(QByteArray("down ") + QByteArray::number(button) + '\n');
    sync();
}

void SessionPointer::release(int button) {
    send(QByteArray("up ") + QByteArray::number(button) + '\n');
    sync();
}

// Nothing is pressed when the pointer could not be brought there. Pass false for `overXWindow`
// where the target belongs to the compositor, such as GNOME's question, as X never reports the
// pointer over it.
bool SessionPointer::click(QPoint at, int button, bool overXWindow) {
    if (!moveTo(at, overXWindow)) return false;
    press(button);
    release(button);
    return true;
}

bool SessionPointer::drag(QPoint from, QPoint by, int steps, int button) {
    if (!moveTo(from)) return false;
    const QByteArray b = QByteArray::number(button);
    // The press and the first step go out together, with no sync between, so a drag measured from
    // where the pointer is later, and not from the press, ends in the wrong place. `steps` must be
    // at least 1.
    send("down " + b + '\n' + moveCommand(from + by / steps));
    // Each place is worked out from the whole distance, so rounding does not add up. For (60, 40)
    // in 6 steps, the first is (10, 7), the second (20, 13) and the last exactly (60, 40); adding
    // (10, 7) six times would end at (60, 42).
    for (int i = 2; i <= steps; ++i) {
        sync();
        send(moveCommand(from + by * i / steps));
    }
    sync();
    release(button);
    return true;
}

// --- the program -------------------------------------------------------------------

namespace {
QString tokenCache() {
    // In the session's runtime folder, which goes with the session and its permissions.
    return sessionDir() + QStringLiteral("/run/orv-restore-token");
}

QString fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}
} // namespace

void keepRestoreToken(const SessionFolder& folder) {
    const QString token = fileText(tokenCache());
    if (token.isEmpty()) return;
    const QString settings = folder.path() + "/Quenmark";
    QDir().mkpath(settings);
    folder.give(settings);
    QFile kept(settings + "/orv.restore-token");
    kept.open(QIODevice::WriteOnly);
    kept.write(token.toUtf8() + '\n');
    kept.close();
    folder.give(kept.fileName());
}

QString sessionRestoreToken(SessionPointer& pointer) {
    if (QFile::exists(tokenCache())) return fileText(tokenCache());
    // Where the desktop's question has its choice of the screen and its Share button.
    QList<QPoint> answer;
    if (sessionDesktop() == QLatin1String("gnome"))
        answer = {{640, 441}, {852, 288}};
    else if (sessionDesktop() == QLatin1String("kde"))
        answer = {{768, 400}, {779, 647}}; // the first tile would make a new virtual screen
    QString token;
    if (!answer.isEmpty()) {
        SessionFolder home;
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), home.path());
        QProcess orv;
        prepareInSession(orv, QStringLiteral(ORV_BINARY),
                         {"capture", "--full-screen", home.path() + "/first.png"}, env);
        orv.start();
        // The question covers the middle of the desktop.
        const QImage desktop = background();
        waitFor(
            [&] {
                const QImage screen = grabScreen();
                return !screen.isNull() && screen.pixel(640, 420) != desktop.pixel(640, 420);
            },
            15000);
        for (const QPoint at : answer) {
            // A hand comes to rest on the choice before it presses.
            pointer.moveTo(at - QPoint(20, 0), false);
            QThread::msleep(300);
            pointer.click(at, 1, false);
            QThread::msleep(300);
        }
        orv.waitForFinished(30000);
        token = fileText(home.path() + "/.config/Quenmark/orv.restore-token");
    }
    QFile cache(tokenCache());
    if (cache.open(QIODevice::WriteOnly)) cache.write(token.toUtf8());
    return token;
}

SessionOrv::SessionOrv(const QStringList& environment) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path());
    env.insert(QStringLiteral("HOME"), m_home.path());
    for (const QString& setting : environment)
        env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    prepareInSession(m_proc, QStringLiteral(ORV_BINARY), {}, env);
    m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

SessionOrv::~SessionOrv() {
    if (m_proc.state() != QProcess::NotRunning) {
        m_proc.kill();
        m_proc.waitForFinished(5000);
    }
}

void SessionOrv::writeStore(QRect frame, QPoint remote, const QStringList& extra) {
    auto dword = [](int v) { return QString("dword:%1").arg(uint(v), 8, 16, QChar('0')); };
    QString text = QString("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quenmark\\Orvilo!]\n"
                           "\"CropLeft\"=%1\n\"CropTop\"=%2\n\"CropWidth\"=%3\n"
                           "\"CropHeight\"=%4\n\"Left\"=%5\n\"Top\"=%6\n")
                       .arg(dword(frame.x()), dword(frame.y()), dword(frame.width()),
                            dword(frame.height()), dword(remote.x()), dword(remote.y()));
    for (const QString& line : extra)
        text += line + '\n';
    const QString folder = m_home.path() + "/Quenmark";
    QDir().mkpath(folder);
    QFile store(folder + "/orv.reg");
    store.open(QIODevice::WriteOnly);
    store.write(text.toLatin1());
    store.close();
    m_home.give(folder);
    m_home.give(store.fileName());
    keepRestoreToken(m_home);
}

QStringList SessionOrv::windows(const QString& title) const {
    return xDo({"search", "--all", "--onlyvisible", "--pid", QString::number(m_proc.processId()),
                "--name", title})
        .split('\n', Qt::SkipEmptyParts);
}

bool SessionOrv::start() {
    m_proc.start();
    if (!m_proc.waitForStarted(5000)) return false;
    auto find = [&](const char* title, QString& id) {
        const QStringList ids = windows(QString("^%1$").arg(title));
        if (ids.isEmpty()) return false;
        id = ids.first();
        return onSway() ? !swayNode(id).isEmpty() : isViewable(id);
    };
    return waitFor(
        [&] { return find("Orvilo!", remoteWindow) && find("ORV! Capture frame", frameWindow); },
        10000);
}

void SessionOrv::terminate() {
    m_proc.terminate();
}

bool SessionOrv::waitForExit(int ms) {
    return m_proc.state() == QProcess::NotRunning || m_proc.waitForFinished(ms);
}

void SessionTest::SetUp() {
    if (const QString why = sessionUnavailable(); !why.isEmpty())
        GTEST_SKIP() << "No Wayland session on this machine: " << why.toStdString();
    if (onSway()) {
        m_lock = open("/tmp/orv-wayland-tests.lock", O_CREAT | O_RDONLY | O_CLOEXEC, 0644);
        ASSERT_EQ(flock(m_lock, LOCK_EX), 0);
    }
    m_pointer = std::make_unique<SessionPointer>();
    ASSERT_TRUE(m_pointer->ready()) << "no virtual pointer in the session";
    sessionRestoreToken(*m_pointer);
}

void SessionTest::TearDown() {
    m_pointer.reset();
    if (m_lock >= 0) close(m_lock);
}

void SessionTest::start(SessionOrv& orv) {
    orv.writeStore(frame, remote);
    ASSERT_TRUE(orv.start());
    ASSERT_TRUE(waitFor([&] { return shownRect(orv.remoteWindow).topLeft() == remote; }));
}

// Message boxes bear the same title as the remote control, so they are told apart by its window
// id, which start() has found.
QStringList SessionTest::messageBoxes(SessionOrv& orv) {
    QStringList boxes = orv.windows("^Orvilo!$");
    boxes.removeAll(orv.remoteWindow);
    return boxes;
}

QString SessionTest::waitForMessageBox(SessionOrv& orv) {
    QString box;
    waitFor([&] {
        const QStringList boxes = messageBoxes(orv);
        box = boxes.isEmpty() ? QString() : boxes.last();
        return !box.isEmpty();
    });
    return box;
}

} // namespace orv
