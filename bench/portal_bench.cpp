// Capture in a Wayland session: the portal's screen cast (opened once, a frame per shot)
// and its Screenshot (a whole screenshot in a file per shot) against XWayland's own pixels
// (MIT-SHM, which shows X clients only), against grim, the tool the wlroots portal runs,
// taking the same whole-screen shot as a process of its own, and against kwin's own
// screenshot on KDE. Each shot follows a change on the screen, as a capture's hidden windows
// make one: a compositor sends the cast a frame only then. Runs as the session's user on
// its XWayland display (scripts/run-bench starts the sessions); not one of the bench_*
// programs, which run on Xvfb.
#include "desktop/ScreenSources.h"

#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace orv;

namespace {

QRect fullScreen() {
    return QGuiApplication::primaryScreen()->geometry();
}

// A window of the bench's own that changes its colour between shots, outside the timing.
class Change : public QRasterWindow {
public:
    Change() {
        setGeometry(40, 40, 200, 150);
        show();
    }
    void make() {
        m_dark = !m_dark;
        update();
        // Long enough for the compositor to show it, as a capture waits 100 ms.
        for (int i = 0; i < 10; ++i) {
            QGuiApplication::processEvents();
            QThread::msleep(10);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(QRect(QPoint(0, 0), size()), m_dark ? Qt::darkBlue : Qt::yellow);
    }

private:
    bool m_dark = false;
};

void shots(benchmark::State& state, ScreenSource& source, bool wantCast) {
    const QRect r = fullScreen();
    Change change;
    auto* portal = dynamic_cast<PortalScreenSource*>(&source);
    for (auto _ : state) {
        state.PauseTiming();
        source.prepare();
        change.make();
        state.ResumeTiming();
        const QImage shot = source.grab(r);
        benchmark::DoNotOptimize(shot.constBits());
        if (portal && portal->fromScreenCast() != wantCast) {
            state.SkipWithError(wantCast ? "no screen cast serves in this session"
                                         : "the screen cast served");
            break;
        }
    }
}

void BM_ScreenCastFullScreen(benchmark::State& state) {
    // Opened once for all the runs, as in the windows.
    static PortalScreenSource cast;
    shots(state, cast, true);
}

void BM_PortalFullScreen(benchmark::State& state) {
    qputenv("ORV_SCREEN_SOURCE", "screenshot");
    PortalScreenSource screenshot;
    qunsetenv("ORV_SCREEN_SOURCE");
    shots(state, screenshot, false);
}

void BM_X11FullScreen(benchmark::State& state) {
    X11ScreenSource x11;
    shots(state, x11, false);
}

void BM_Grim(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("SWAYSOCK")) {
        state.SkipWithError("grim needs wlroots");
        return;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("grim.png");
    Change change;
    for (auto _ : state) {
        state.PauseTiming();
        change.make();
        state.ResumeTiming();
        QProcess grim;
        grim.start("grim", {file});
        if (!grim.waitForFinished(30000) || grim.exitCode() != 0) {
            state.SkipWithError("grim failed");
            break;
        }
    }
}

// kwin's own screenshot of the screen over D-Bus, into a pipe, as KDE's tools take it;
// kwin grants it to programs whose desktop entry asks for it (scripts/run-bench writes one).
void BM_KWinScreenshot(benchmark::State& state) {
    QDBusInterface kwin("org.kde.KWin", "/Screenshot", "org.kde.kwin.Screenshot");
    if (!kwin.isValid()) {
        state.SkipWithError("no kwin");
        return;
    }
    Change change;
    for (auto _ : state) {
        state.PauseTiming();
        change.make();
        state.ResumeTiming();
        int fds[2];
        if (pipe(fds) != 0) break;
        // kwin answers, then writes the picture from a thread of its own.
        const QDBusMessage reply =
            kwin.call("screenshotFullscreen", QVariant::fromValue(QDBusUnixFileDescriptor(fds[1])),
                      false, true);
        close(fds[1]);
        QFile in;
        in.open(fds[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            state.SkipWithError("kwin refused the screenshot");
            break;
        }
        QDataStream stream(in.readAll());
        stream.setVersion(QDataStream::Qt_5_15);
        QImage image;
        stream >> image;
        if (image.isNull()) {
            state.SkipWithError("kwin gave no picture");
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(BM_ScreenCastFullScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PortalFullScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_X11FullScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Grim)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KWinScreenshot)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The Wayland tests on this machine take their turns by this lock, whose sway ones
    // the wlroots portal's one screenshot file binds.
    const int lock = open("/tmp/orv-wayland-tests.lock", O_CREAT | O_RDONLY | O_CLOEXEC, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) return 1;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
