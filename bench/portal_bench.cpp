// Capture in a Wayland session: the desktop portal's picture against XWayland's own
// pixels (MIT-SHM, which shows X clients only) and against grim, the tool the wlroots
// portal runs, taking the same whole-screen shot as a process of its own. Runs as the
// session's user on its XWayland display (scripts/run-bench starts the session); not one
// of the bench_* programs, which run on Xvfb.
#include "desktop/ScreenSources.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/file.h>

using namespace orv;

namespace {

QRect fullScreen() {
    return QGuiApplication::primaryScreen()->geometry();
}

void BM_PortalFullScreen(benchmark::State& state) {
    PortalScreenSource portal;
    const QRect r = fullScreen();
    for (auto _ : state) {
        const QImage shot = portal.grab(r);
        benchmark::DoNotOptimize(shot.constBits());
    }
}

void BM_X11FullScreen(benchmark::State& state) {
    X11ScreenSource x11;
    const QRect r = fullScreen();
    QImage current;
    for (auto _ : state) {
        current = x11.grab(r);
        benchmark::DoNotOptimize(current.constBits());
    }
}

void BM_Grim(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath("grim.png");
    for (auto _ : state) {
        QProcess grim;
        grim.start("grim", {file});
        if (!grim.waitForFinished(30000) || grim.exitCode() != 0) {
            state.SkipWithError("grim failed");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_PortalFullScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_X11FullScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Grim)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The wlroots portal writes every screenshot to one file in /tmp: one user at a time
    // on this machine, the Wayland tests included.
    const int lock = open("/tmp/orv-wayland-tests.lock", O_CREAT | O_RDONLY | O_CLOEXEC, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) return 1;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
