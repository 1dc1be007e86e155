// A keystroke in an offset box of the print preview up to the redrawn page (the layout,
// the page bitmap and the paint box's repaint) for a 3840 x 2160 capture, at the dialog's
// design size and at a large size. The counter budget is the time over the 5 ms within
// which typing never lags; the peer is Qt scaling the same capture to the page's size.
#include "desktop/DesktopShell.h"
#include "print/PrintPreview.h"
#include "print/Printer.h"

#include <QApplication>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

// Letter at 600 dpi, as the test queue; nothing is printed.
class LetterPrinting : public platform::Printing {
public:
    LetterPrinting() {
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setResolution(600);
        Printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                          QMarginsF(12, 12, 12, 12), QPageLayout::Point));
    }
    bool hasPrinter() override { return true; }
    QPrinter& current() override { return Printer; }
    bool setup(QWidget*) override { return false; }
    QPrinter Printer{QPrinter::HighResolution};
};

QImage Capture() {
    QImage image(3840, 2160, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    return image;
}

const QImage& TheCapture() {
    static const QImage capture = Capture();
    return capture;
}

LetterPrinting* Printing = nullptr;
platform::Desktop* Desktop = nullptr;

std::unique_ptr<TPreviewForm> OpenPreview(int width, int height) {
    auto form = std::make_unique<TPreviewForm>(nullptr, TheCapture(), *Printing, *Desktop);
    form->setOuterBounds(0, 0, width, height);
    form->show();
    QCoreApplication::processEvents();
    form->edXOffset->setText("1");
    form->edYOffset->setText("1");
    return form;
}

void BM_OffsetKeystroke(benchmark::State& state) {
    auto form = OpenPreview(int(state.range(0)), int(state.range(1)));
    // Alternating texts, so the image moves at every keystroke.
    const QString texts[] = {QStringLiteral("1"), QStringLiteral("1.5")};
    int i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        form->edXOffset->setText(texts[i++ & 1]); // the box's change handler redraws
        form->PaintBox1->repaint();
    }
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    state.counters["budget"] = elapsed.count() / double(state.iterations()) / 5.0;
    state.counters["page_px"] = double(form->pageBitmap().width()) * form->pageBitmap().height();
}
BENCHMARK(BM_OffsetKeystroke)
    ->Args({PrintSettingsFile::DesignWidth, PrintSettingsFile::DesignHeight})
    ->Args({1280, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PeerQtScaled(benchmark::State& state) {
    auto form = OpenPreview(int(state.range(0)), int(state.range(1)));
    const QSize page = form->pageBitmap().size();
    for (auto _ : state) {
        QImage scaled = TheCapture().scaled(page, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
    }
}
BENCHMARK(BM_PeerQtScaled)
    ->Args({PrintSettingsFile::DesignWidth, PrintSettingsFile::DesignHeight})
    ->Args({1280, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The print settings go to a folder of the run's own, never the user's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LetterPrinting printing;
    platform::Desktop desktop;
    Printing = &printing;
    Desktop = &desktop;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
