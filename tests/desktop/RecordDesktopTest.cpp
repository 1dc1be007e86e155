#include "tests/support/RecordingSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <xcb/xcb.h>

#include "x11/ScreenGrabber.h"

namespace orv {

namespace {

constexpr int counterRate = 10;
const QRect counterPlace(300, 200, 160, 100);

class RecordDesktop : public testing::Test {
protected:
    RecordDesktop() {
        ::chmod(m_runtime.path().toLocal8Bit().constData(), 0700);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("XDG_CONFIG_HOME", m_home.path());
        m_env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        m_env.insert("DISPLAY", testDisplay());
        m_env.remove("WAYLAND_DISPLAY");
        m_env.remove("XDG_SESSION_TYPE");
        m_env.remove("ORV_SCREEN_SOURCE");
    }
    QString path(const QString& name) const { return m_files.filePath(name); }
    void start(QProcess& p, const QStringList& args) const {
        p.setProcessEnvironment(m_env);
        p.start(QStringLiteral(ORV_BINARY), args);
        ASSERT_TRUE(p.waitForStarted());
    }
    // Runs orv to its end: its exit status (-1 for a crash or a hang) and standard error.
    std::pair<int, QString> run(const QStringList& args) const {
        QProcess p;
        start(p, args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return {-1, {}};
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
    }
    QStringList leftovers() const {
        return QDir(m_files.path()).entryList({"*.orv-*"}, QDir::Files);
    }
    QString socketPath() const { return m_runtime.filePath("orv-record.socket"); }

    QTemporaryDir m_home, m_files, m_runtime;
    QProcessEnvironment m_env;
};

} // namespace

// Three seconds of a counter into each format, read back by real decoders: 90 frames
// lasting 3 s in all (within a frame), each showing the counter as it was, in order, the
// lossless one pixel for pixel.
TEST_F(RecordDesktop, ThreeSecondsIntoEachFormatReadBackByRealDecoders) {
    struct Case {
        const char* name;
        double tolerance; // mean error per channel; 0 for lossless
    } cases[] = {{"a.mp4", 12}, {"a.webm", 12}, {"a.gif", 12}, {"a.png", 0}, {"a.APNG", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CounterWindow counter(testDisplay(), counterPlace, counterRate);
        const int first = counter.shown();
        const auto [status, err] =
            run({"record", "--region", "300,200,160,100", "--duration", "3", path(c.name)});
        ASSERT_EQ(status, 0) << err.toStdString();
        EXPECT_EQ(err, "");
        const int last = counter.shown();
        const DecodedRecording got = decodeRecording(path(c.name));
        ASSERT_TRUE(got.error.isEmpty()) << got.error.toStdString();
        EXPECT_NEAR(got.frames.size(), 90, 1);
        EXPECT_NEAR(got.totalMs, 3000, 1000 / 30);
        QList<int> shown;
        for (const QImage& frame : got.frames) {
            ASSERT_EQ(frame.size(), counterPlace.size());
            shown << stateShown(frame, first, last, c.tolerance == 0 ? 1000 : c.tolerance);
            if (c.tolerance == 0 && shown.last() >= 0) {
                EXPECT_TRUE(frame == animationState(frame.size(), shown.last()))
                    << "frame " << shown.size() - 1 << " is not the screen";
            }
        }
        EXPECT_EQ(shown.count(-1), 0);
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << [&] {
            QStringList l;
            for (int k : shown)
                l << QString::number(k);
            return l.join(' ').toStdString();
        }();
        // The counter moved on through the recording: about 30 values, none skipped.
        EXPECT_NEAR(shown.last() - shown.first(), 3 * counterRate, 2);
        for (qsizetype i = 1; i < shown.size(); ++i)
            EXPECT_LE(shown[i] - shown[i - 1], 1) << "frame " << i;
    }
    EXPECT_EQ(leftovers(), QStringList());
}

// SIGINT or SIGTERM at any moment leaves a whole file that plays, or, before the recording
// began, no file; never a temporary file.
TEST_F(RecordDesktop, ASignalAtAnyMomentLeavesAPlayableFile) {
    const CounterWindow counter(testDisplay(), counterPlace, counterRate);
    int recorded = 0;
    for (int attempt = 0; attempt < 12; ++attempt) {
        const QString name = QStringList{"s.mp4", "s.webm", "s.gif", "s.png"}[attempt % 4];
        const int signal = attempt % 2 ? SIGTERM : SIGINT;
        const int waitMs = int(QRandomGenerator::global()->bounded(1200));
        SCOPED_TRACE(
            QString("%1, signal %2 after %3 ms").arg(name).arg(signal).arg(waitMs).toStdString());
        QFile::remove(path(name));
        QProcess p;
        start(p, {"record", "--region", "300,200,160,100", path(name)});
        QThread::msleep(waitMs);
        ::kill(pid_t(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(leftovers(), QStringList());
        if (p.exitStatus() == QProcess::CrashExit) { // before it watched for signals
            EXPECT_FALSE(QFile::exists(path(name)));
            continue;
        }
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const DecodedRecording got = decodeRecording(path(name));
        ASSERT_TRUE(got.error.isEmpty()) << got.error.toStdString();
        EXPECT_GE(got.frames.size(), 1);
        ++recorded;
    }
    EXPECT_GT(recorded, 0);
}

// orv record --stop finds the user's recording through its socket and returns once the
// file is complete; a second recording is refused meanwhile, and --stop without one fails.
TEST_F(RecordDesktop, StopEndsTheRunningRecordingOnceItsFileIsComplete) {
    const auto [none, noneErr] = run({"record", "--stop"});
    EXPECT_EQ(none, 1);
    EXPECT_TRUE(noneErr.startsWith("orv: no recording runs")) << noneErr.toStdString();

    QProcess recording;
    start(recording, {"record", "--full-screen", "--fps", "20", path("stop.webm")});
    for (int i = 0; i < 500 && !QFile::exists(socketPath()); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(QFile::exists(socketPath()));
    struct stat socket {};
    ASSERT_EQ(::stat(socketPath().toLocal8Bit().constData(), &socket), 0);
    EXPECT_EQ(socket.st_mode & 0777, 0600u);

    const auto [second, secondErr] = run({"record", "--full-screen", path("second.mp4")});
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(secondErr.contains("another recording runs")) << secondErr.toStdString();
    EXPECT_FALSE(QFile::exists(path("second.mp4")));

    QThread::msleep(500);
    const auto [stopped, stopErr] = run({"record", "--stop"});
    EXPECT_EQ(stopped, 0) << stopErr.toStdString();
    // Complete as --stop returns, before the recording's process is waited for.
    const DecodedRecording got = decodeRecording(path("stop.webm"));
    EXPECT_TRUE(got.error.isEmpty()) << got.error.toStdString();
    EXPECT_GE(got.frames.size(), 2);
    ASSERT_TRUE(recording.waitForFinished(30000));
    EXPECT_EQ(recording.exitCode(), 0) << recording.readAllStandardError().toStdString();
    EXPECT_FALSE(QFile::exists(socketPath()));
}

namespace {

QString windowOf(OrvProcess& orv, const char* title) {
    return xDo({"search", "--all", "--onlyvisible", "--pid",
                QString::number(orv.process().processId()), "--name", title})
        .section('\n', 0, 0);
}

QRgb screenPixel(QPoint at) {
    ScreenGrabber grabber(xConnection(), false);
    return grabber.grab(QRect(at, QSize(1, 1))).pixel(0, 0);
}

} // namespace

// Record in the remote control's menu records the hole: the remote control, which overlaps
// it, steps aside for the time of the recording and comes back; the band turns red and a
// drag of it moves nothing; its stop button ends the recording and the save dialog writes
// the type it shows. Every frame is the counter under the hole, none shows an orv window.
TEST_F(RecordDesktop, TheWindowsRecordTheHoleWithoutThemselves) {
    const QRect frame(256, 192, 512, 384); // the first run's place, at 96 dpi
    const QRect hole = frame.adjusted(16, 16, -16, -16);
    CounterWindow counter(testDisplay(), hole, counterRate);
    OrvProcess orv(m_home.path());
    ASSERT_TRUE(orv.start());
    counter.lower(); // beneath orv's windows
    ASSERT_EQ(windowGeometry(orv.frameWindow), frame);
    ASSERT_TRUE(windowGeometry(orv.remoteWindow).intersects(hole));

    // The menu from its button; Record is its fourth item, 22 pixels each.
    xDo({"mousemove", "--sync", "--window", orv.remoteWindow, "72", "16", "click", "1"});
    QString menu;
    ASSERT_TRUE(waitFor([&] {
        for (const QString& w :
             xDo({"search", "--onlyvisible", "--pid", QString::number(orv.process().processId())})
                 .split('\n', Qt::SkipEmptyParts))
            if (w != orv.remoteWindow && w != orv.frameWindow) menu = w;
        return !menu.isEmpty();
    }));
    const QPoint record = windowGeometry(menu).topLeft() + QPoint(20, 77);
    xDo({"mousemove", "--sync", QString::number(record.x()), QString::number(record.y()), "click",
         "1"});
    ASSERT_TRUE(waitFor([&] { return !isViewable(orv.remoteWindow); }));
    const int first = counter.shown();
    ASSERT_TRUE(
        waitFor([&] { return screenPixel(frame.topLeft() + QPoint(100, 8)) == qRgb(220, 0, 0); }));

    // Neither a drag of the band nor one of the edge moves or resizes the frame.
    mouseDrag(frame.topLeft() + QPoint(100, 8), {60, 40}, 6);
    mouseDrag(frame.bottomRight() - QPoint(1, 1), {60, 40}, 6);
    EXPECT_EQ(windowGeometry(orv.frameWindow), frame);

    QThread::msleep(1500);
    xDo({"mousemove", "--sync", QString::number(frame.x() + 10), QString::number(frame.y() + 10),
         "click", "1"}); // the stop button in the band's corner
    QString dialog;
    ASSERT_TRUE(waitFor([&] { return !(dialog = windowOf(orv, "^Save As$")).isEmpty(); }, 30000));
    const int last = counter.shown();
    EXPECT_TRUE(isViewable(orv.remoteWindow));
    xDo({"windowfocus", "--sync", dialog});
    xDo({"type", path("windows.mp4")}); // the first type, MP4
    xDo({"key", "Return"});
    ASSERT_TRUE(waitFor([&] { return QFile::exists(path("windows.mp4")); }, 30000));
    ASSERT_TRUE(waitFor([&] { return !isViewable(dialog); }));

    const DecodedRecording got = decodeRecording(path("windows.mp4"));
    ASSERT_TRUE(got.error.isEmpty()) << got.error.toStdString();
    EXPECT_GE(got.frames.size(), 30 * 3 / 2); // the pause of 1.5 s at least
    for (qsizetype i = 0; i < got.frames.size(); ++i) {
        ASSERT_EQ(got.frames[i].size(), hole.size());
        EXPECT_GE(stateShown(got.frames[i], first - 1, last, 12), 0)
            << "frame " << i << " is not the counter alone";
    }
    orv.terminate();
}

// In full-screen mode the frame is hidden and the remote control steps aside, so
// `orv record --stop` ends the windows' recording; it returns once the recording is whole,
// before the save dialog asks where it goes. No frame shows the remote control.
TEST_F(RecordDesktop, OrvRecordStopEndsTheWindowsRecordingOfTheWholeScreen) {
    const RootPattern screen;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit()); // for the windows' program
    OrvProcess orv(m_home.path());
    qputenv("XDG_RUNTIME_DIR", runtime);
    ASSERT_TRUE(orv.start());
    const QRect remote = windowGeometry(orv.remoteWindow);
    xDo({"mousemove", "--sync", "--window", orv.remoteWindow, "28", "183", "click", "1"});
    ASSERT_TRUE(waitFor([&] { return !isViewable(orv.frameWindow); }));
    xDo({"mousemove", "--sync", "--window", orv.remoteWindow, "72", "16", "click", "1"});
    QString menu;
    ASSERT_TRUE(waitFor([&] {
        for (const QString& w :
             xDo({"search", "--onlyvisible", "--pid", QString::number(orv.process().processId())})
                 .split('\n', Qt::SkipEmptyParts))
            if (w != orv.remoteWindow && w != orv.frameWindow) menu = w;
        return !menu.isEmpty();
    }));
    const QPoint record = windowGeometry(menu).topLeft() + QPoint(20, 77);
    xDo({"mousemove", "--sync", QString::number(record.x()), QString::number(record.y()), "click",
         "1"});
    ASSERT_TRUE(waitFor([&] { return QFile::exists(socketPath()); }));
    EXPECT_FALSE(isViewable(orv.remoteWindow));
    QThread::msleep(1000);
    const auto [stopped, stopErr] = run({"record", "--stop"});
    EXPECT_EQ(stopped, 0) << stopErr.toStdString();

    QString dialog;
    ASSERT_TRUE(waitFor([&] { return !(dialog = windowOf(orv, "^Save As$")).isEmpty(); }, 30000));
    xDo({"windowfocus", "--sync", dialog});
    xDo({"type", path("screen.mp4")});
    xDo({"key", "Return"});
    ASSERT_TRUE(waitFor([&] { return QFile::exists(path("screen.mp4")); }, 30000));
    const DecodedRecording got = decodeRecording(path("screen.mp4"));
    ASSERT_TRUE(got.error.isEmpty()) << got.error.toStdString();
    EXPECT_GE(got.frames.size(), 30);
    // Where the remote control stood, each frame shows the screen beneath it.
    const QImage beneath = screen.picture.copy(remote);
    for (qsizetype i = 0; i < got.frames.size(); ++i) {
        const QImage part = got.frames[i].copy(remote);
        double sum = 0;
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x) {
                const QRgb a = part.pixel(x, y), b = beneath.pixel(x, y);
                sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                       std::abs(qBlue(a) - qBlue(b));
            }
        EXPECT_LT(sum / (3.0 * part.width() * part.height()), 12) << "frame " << i;
    }
    orv.terminate();
}

// A file system that takes no more (a file size limit, as a full disk refuses) fails the
// recording with one line; the old file stays as it was and nothing is left beside it.
TEST_F(RecordDesktop, AFullDiskFailsTheRecordingAndKeepsTheOldFile) {
    const CounterWindow counter(testDisplay(), counterPlace, counterRate);
    for (const char* name : {"full.png", "full.mp4"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(writeFile(path(name), "old recording"));
        QProcess p;
        p.setChildProcessModifier([] {
            const rlimit limit{4096, 4096}; // less than either recording takes
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        start(p, {"record", "--region", "300,200,160,100", "--duration", "3", path(name)});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(err.startsWith("orv: Cannot write file " + path(name)) &&
                    err.contains("File too large"))
            << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1);
        EXPECT_EQ(readFile(path(name)), "old recording");
        EXPECT_EQ(leftovers(), QStringList());
    }
}

// What cannot be recorded fails with one line and no file: an unknown type, a region off
// every screen, a Wayland session without a screen cast (none on this bus).
TEST_F(RecordDesktop, RefusalsSayWhyInOneLineAndWriteNothing) {
    struct Case {
        QStringList args;
        const char* wayland;
        int status;
        const char* says;
    } cases[] = {
        {{"record", "--duration", "1", "a.mkv"}, nullptr, 1, "unknown file type"},
        {{"record", "--region", "5000,5000,10,10", "--duration", "1", "a.mp4"},
         nullptr,
         1,
         "outside every screen"},
        {{"record", "--region", "0,0,5000,10", "--duration", "1", "a.mp4"},
         nullptr,
         2,
         "larger than the screens"},
        {{"record", "--duration", "1", "a.mp4"}, "wayland-0", 1, "needs an X11 session"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QStringList args = c.args;
        args.last() = path(args.last());
        if (c.wayland) m_env.insert("WAYLAND_DISPLAY", c.wayland);
        const auto [status, err] = run(args);
        m_env.remove("WAYLAND_DISPLAY");
        EXPECT_EQ(status, c.status);
        EXPECT_TRUE(err.startsWith("orv: ") && err.contains(c.says)) << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1);
        EXPECT_EQ(QDir(m_files.path()).entryList(QDir::Files), QStringList());
    }
}

} // namespace orv
