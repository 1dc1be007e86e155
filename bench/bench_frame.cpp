// The capture frame's band: one full paint for a 512 x 384 and a 3840 x 2160 frame and
// their ratio (the paint grows with W + H), and live-drag moves a second on a real X
// server (move, repaint, flush, and a round trip so the server has done it all). The
// live drag needs the X display named by DISPLAY and is skipped without one.
#include "desktop/DesktopSession.h"
#include "desktop/Screen.h"
#include "frame/CaptureFrame.h"
#include "frame/FrameGeometry.h"
#include "frame/Rulers.h"
#include "widgets/Canvas.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <chrono>
#include <xcb/xcb.h>

using namespace orv;

namespace {

// The capture frame as the program makes it at a first run.
CaptureFrame* theFrame = nullptr;

// One band paint into a surface like the window's backing store, sizing border included.
class BandPainter {
public:
    BandPainter(int w, int h, bool rulers)
        : m_frame{w, h, 12, 100, 50}, m_rulers(rulers),
          m_target(w + 8, h + 8, QImage::Format_RGB32) {
        m_target.fill(Qt::white);
        m_colours = bandColours(qApp->palette());
    }
    void paint() {
        QPainter p(&m_target);
        p.translate(4, 4);
        Canvas canvas(p, 96);
        paintBand(canvas, m_frame, m_rulers, m_colours, theFrame->patternBitmap());
    }

private:
    RulerFrame m_frame;
    bool m_rulers;
    QImage m_target;
    BandColours m_colours;
};

void BM_BandPaint(benchmark::State& state) {
    BandPainter band(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    for (auto _ : state)
        band.paint();
}

// Both sizes in turn, so that their ratio comes from one run.
void BM_BandPaintRatio(benchmark::State& state) {
    const bool rulers = state.range(0) != 0;
    BandPainter small(512, 384, rulers), large(3840, 2160, rulers);
    using Clock = std::chrono::steady_clock;
    Clock::duration smallTime{}, largeTime{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        small.paint();
        auto t1 = Clock::now();
        large.paint();
        auto t2 = Clock::now();
        smallTime += t1 - t0;
        largeTime += t2 - t1;
    }
    const double n = double(state.iterations());
    state.counters["paint_512x384_us"] =
        std::chrono::duration<double, std::micro>(smallTime).count() / n;
    state.counters["paint_3840x2160_us"] =
        std::chrono::duration<double, std::micro>(largeTime).count() / n;
    state.counters["ratio_4k_to_512x384"] =
        std::chrono::duration<double>(largeTime) / std::chrono::duration<double>(smallTime);
}

void BM_LiveDrag(benchmark::State& state) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11) {
        state.SkipWithError("needs an X display: set DISPLAY (scripts/run-bench starts one)");
        return;
    }
    xcb_connection_t* conn = x11->connection();
    const QSize screen = theFrame->screen()->size();
    const int w = std::min(int(state.range(0)), screen.width() - 40);
    const int h = std::min(int(state.range(1)), screen.height() - 40);
    theFrame->setClientWidth(w);
    theFrame->setClientHeight(h);
    theFrame->move(10, 10);
    theFrame->show();
    while (!theFrame->windowHandle()->isExposed())
        QCoreApplication::processEvents();

    theFrame->dragPress(Qt::LeftButton, 5, 5);
    int step = 1; // to and fro, so that the frame stays where it is
    for (auto _ : state) {
        theFrame->dragMove(5 + step, 5);
        step = -step;
        theFrame->repaint();
        QCoreApplication::processEvents();
        free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
    }
    theFrame->dragRelease(Qt::LeftButton, 5, 5);
    theFrame->hide();
    state.counters["frame_w"] = w;
    state.counters["frame_h"] = h;
    state.counters["moves_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_BandPaint)
    ->ArgNames({"W", "H", "rulers"})
    ->Args({512, 384, 1})
    ->Args({3840, 2160, 1})
    ->Args({512, 384, 0})
    ->Args({3840, 2160, 0})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BandPaintRatio)->ArgName("rulers")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveDrag)
    ->ArgNames({"W", "H"})
    ->Args({512, 384})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    const QRect place = defaultFrameRect(primaryScreenGeometry());
    const std::unique_ptr<DesktopSession> session = chooseDesktopSession();
    CaptureFrame frame(*session, {place.x(), place.y(), place.width(), place.height()}, true, true);
    theFrame = &frame;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
