// Screen capture against a plain memory copy of the same size and against Qt's own
// screen grab; capture and save as JPEG, BMP or PNG; JPEG in memory on every thread and on
// one; memory after many captures.
// Runs on the X display named by DISPLAY (scripts/run-bench starts one).
#include "capture/ImageFiles.h"
#include "x11/ScreenGrabber.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

using namespace orv;

namespace {

QRect fullScreen() {
    return QGuiApplication::primaryScreen()->geometry();
}

// The program's source of captures, kept from the first to the last, as the program keeps it.
X11ScreenSource& programScreen() {
    static X11ScreenSource screen;
    return screen;
}

void setBytes(benchmark::State& state, const QRect& r) {
    state.SetBytesProcessed(int64_t(state.iterations()) * r.width() * r.height() * 4);
}

// As in the program, the previous capture lives until the next one replaces it.
void grab(benchmark::State& state, bool shm) {
    ScreenGrabber grabber(shm);
    const QRect r = fullScreen();
    QImage current;
    for (auto _ : state) {
        current = grabber.grab(r);
        benchmark::DoNotOptimize(current.constBits());
    }
    setBytes(state, r);
}

void BM_GrabShm(benchmark::State& state) {
    grab(state, true);
}
void BM_GrabPlain(benchmark::State& state) {
    grab(state, false);
}

void BM_QtGrabWindow(benchmark::State& state) {
    QScreen* screen = QGuiApplication::primaryScreen();
    for (auto _ : state) {
        QPixmap p = screen->grabWindow(0);
        benchmark::DoNotOptimize(p);
    }
    setBytes(state, fullScreen());
}

// The floor: the same number of bytes copied between buffers already in memory.
void BM_Memcpy(benchmark::State& state) {
    const QRect r = fullScreen();
    const size_t size = size_t(r.width()) * r.height() * 4;
    std::vector<char> from(size, 1), to(size, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), size);
        benchmark::ClobberMemory();
    }
    setBytes(state, r);
}

void saveToFile(benchmark::State& state, ImageFormat format, const char* name) {
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QRect r = fullScreen();
    for (auto _ : state)
        saveImageFile(programScreen().grab(r), path, format);
    state.counters["file_MiB"] = double(QFile(path).size()) / (1 << 20);
}

void BM_GrabJpegFile(benchmark::State& state) {
    saveToFile(state, ImageFormat::Jpeg, "shot.jpg");
}
void BM_GrabBmpFile(benchmark::State& state) {
    saveToFile(state, ImageFormat::Bmp, "shot.bmp");
}
void BM_GrabPngFile(benchmark::State& state) {
    saveToFile(state, ImageFormat::Png, "shot.png");
}

// JPEG of the screen into memory: on every thread, and in one strip as libjpeg-turbo alone
// encodes it on one core.
void jpegInMemory(benchmark::State& state, bool oneStrip) {
    const QImage shot = programScreen().grab(fullScreen());
    qint64 size = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        if (oneStrip)
            writeJpegInStrips(shot, buffer, 1);
        else
            writeJpeg(shot, buffer);
        size = buffer.size();
    }
    state.counters["bytes"] = double(size);
}
void BM_JpegInMemory(benchmark::State& state) {
    jpegInMemory(state, false);
}
void BM_JpegInMemoryOneCore(benchmark::State& state) {
    jpegInMemory(state, true);
}

double residentMiB() {
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toDouble() / 1024;
    return 0;
}

// Resident memory must not grow with the number of captures. The second capture adds the
// memory for the one that replaces the first; after that it stays level.
void BM_MemoryAfterCaptures(benchmark::State& state) {
    const QRect r = fullScreen();
    for (auto _ : state) {
        QImage current;
        for (int i = 1; i <= 1000; ++i) {
            current = programScreen().grab(r);
            if (i == 1 || i == 10 || i == 1000)
                state.counters[QString("rss_%1_MiB").arg(i).toStdString()] = residentMiB();
        }
        state.counters["rss_ratio_1000_to_10"] =
            state.counters["rss_1000_MiB"] / state.counters["rss_10_MiB"];
    }
}

} // namespace

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrabShm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrabPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QtGrabWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrabJpegFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrabBmpFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrabPngFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegInMemoryOneCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemoryAfterCaptures)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
