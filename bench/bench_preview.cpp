// A keystroke in an offset box of the print preview up to the redrawn page (the layout,
// the page bitmap and the paint box's repaint) for a 3840 x 2160 capture, at the dialog's
// design size and at a large size. The counter budget is the time over the 5 ms within
// which typing never lags; the peer is Qt scaling the same capture to the page's size.
#include "desktop/DesktopSession.h"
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

using namespace orv;

namespace {

// Letter at 600 dpi, as the test queue; nothing is printed.
class LetterPrinting : public Printing {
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

const QImage& theCapture() {
    static const QImage capture = Capture();
    return capture;
}

LetterPrinting* letterPrinting = nullptr;
DesktopShell* shell = nullptr;
DesktopSession* session = nullptr;

std::unique_ptr<PrintPreview> openPreview(int width, int height) {
    auto form =
        std::make_unique<PrintPreview>(nullptr, theCapture(), *letterPrinting, *shell, *session);
    form->setOuterBounds(0, 0, width, height);
    form->show();
    QCoreApplication::processEvents();
    form->leftOffsetEdit->setText("1");
    form->topOffsetEdit->setText("1");
    return form;
}

void BM_OffsetKeystroke(benchmark::State& state) {
    auto form = openPreview(int(state.range(0)), int(state.range(1)));
    // Alternating texts, so the image moves at every keystroke.
    const QString texts[] = {QStringLiteral("1"), QStringLiteral("1.5")};
    int i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        form->leftOffsetEdit->setText(texts[i++ & 1]); // the box's change handler redraws
        form->preview->repaint();
    }
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    state.counters["budget"] = elapsed.count() / double(state.iterations()) / 5.0;
    state.counters["page_px"] = double(form->pageBitmap().width()) * form->pageBitmap().height();
}
BENCHMARK(BM_OffsetKeystroke)
    ->Args({PrintSettingsFile::designWidth, PrintSettingsFile::designHeight})
    ->Args({1280, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PeerQtScaled(benchmark::State& state) {
    auto form = openPreview(int(state.range(0)), int(state.range(1)));
    const QSize page = form->pageBitmap().size();
    for (auto _ : state) {
        QImage scaled = theCapture().scaled(page, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
    }
}
BENCHMARK(BM_PeerQtScaled)
    ->Args({PrintSettingsFile::designWidth, PrintSettingsFile::designHeight})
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
    DesktopShell desktop;
    const std::unique_ptr<DesktopSession> desktopSession = chooseDesktopSession();
    letterPrinting = &printing;
    shell = &desktop;
    session = desktopSession.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
