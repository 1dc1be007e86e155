// The PNG encoder against the encoders it was chosen from, on the busy picture that
// scripts/run-bench shows on the screen, whole and by its quarters: text (top left),
// gradients (top right), photo-like noise (bottom left) and flat panels (bottom right);
// and on a quarter of the screen's size of pure noise, which no encoder compresses. Ours
// runs on every thread and, for the parallel gain, in one strip on one.
// The peer that sets the size goal is libpng as scrot drives it (through imlib2: level 2,
// libpng's own filter choice); the other two are the fastest settings of libpng and of
// libspng whose files stay within 10 % of that peer's on every quarter, and libpng's
// fastest setting of all (Paeth and run-length matches), which fails on text. Qt's own PNG
// writer, which served image/png pastes before, is measured too.
// Each benchmark reports the file's size in the counter `bytes`.
#include "capture/ImageFiles.h"
#include "x11/ScreenGrabber.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QScreen>
#include <benchmark/benchmark.h>
#include <functional>
#include <png.h>
#include <random>
#include <spng.h>
#include <vector>
#include <zlib.h>

using namespace orv;

namespace {

QImage Screen;

struct Region {
    const char* Name;
    QRect (*rect)(QSize);
};
const Region regions[] = {
    {"full", [](QSize s) { return QRect(QPoint(), s); }},
    {"text", [](QSize s) { return QRect(0, 0, s.width() / 2, s.height() / 2); }},
    {"gradient",
     [](QSize s) { return QRect(s.width() / 2, 0, s.width() - s.width() / 2, s.height() / 2); }},
    {"photo",
     [](QSize s) { return QRect(0, s.height() / 2, s.width() / 2, s.height() - s.height() / 2); }},
    {"flat",
     [](QSize s) {
         return QRect(s.width() / 2, s.height() / 2, s.width() - s.width() / 2,
                      s.height() - s.height() / 2);
     }},
};

// The peers get R, G, B rows, converted one at a time as imlib2 does for scrot.
void rgbRow(const QImage& img, int y, std::vector<png_byte>& row) {
    const QRgb* p = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
        row[3 * x] = png_byte(qRed(p[x]));
        row[3 * x + 1] = png_byte(qGreen(p[x]));
        row[3 * x + 2] = png_byte(qBlue(p[x]));
    }
}

size_t ours(const QImage& img) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writePng(img, buffer);
    return size_t(buffer.size());
}

size_t oursOnOneThread(const QImage& img) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writePngInStrips(img, buffer, 1);
    return size_t(buffer.size());
}

// Random pixels, the same in every run.
QImage noise(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] = 0xff000000 | (random() & 0xffffff);
    }
    return img;
}

size_t qtWriter(const QImage& img) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return size_t(buffer.size());
}

// libpng with `filters` and `strategy` < 0 meaning libpng's defaults.
size_t libpng(const QImage& img, int level, int filters, int strategy) {
    std::vector<png_byte> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &file,
        [](png_structp p, png_bytep data, size_t n) {
            auto* f = static_cast<std::vector<png_byte>*>(png_get_io_ptr(p));
            f->insert(f->end(), data, data + n);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, png_uint_32(img.width()), png_uint_32(img.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_set_compression_level(png, level);
    if (filters >= 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    if (strategy >= 0) png_set_compression_strategy(png, strategy);
    png_write_info(png, info);
    std::vector<png_byte> row(size_t(img.width()) * 3);
    for (int y = 0; y < img.height(); ++y) {
        rgbRow(img, y, row);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file.size();
}

size_t spng(const QImage& img, int level) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header{};
    header.width = uint32_t(img.width());
    header.height = uint32_t(img.height());
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    spng_set_ihdr(ctx, &header);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, level);
    spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG,
                      SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    std::vector<png_byte> row(size_t(img.width()) * 3);
    for (int y = 0; y < img.height(); ++y) {
        rgbRow(img, y, row);
        spng_encode_row(ctx, row.data(), row.size());
    }
    size_t size = 0;
    int error = 0;
    void* file = spng_get_png_buffer(ctx, &size, &error);
    free(file);
    spng_ctx_free(ctx);
    return error ? 0 : size;
}

const struct {
    const char* Name;
    std::function<size_t(const QImage&)> encode;
} encoders[] = {
    {"orv", ours},
    {"orv_one_thread", oursOnOneThread},
    {"libpng_as_scrot", [](const QImage& img) { return libpng(img, 2, -1, -1); }},
    {"libpng_level1", [](const QImage& img) { return libpng(img, 1, -1, -1); }},
    {"spng_level1", [](const QImage& img) { return spng(img, 1); }},
    {"libpng_paeth_rle", [](const QImage& img) { return libpng(img, 1, PNG_FILTER_PAETH, Z_RLE); }},
    {"qt_writer", qtWriter},
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    Screen = X11ScreenSource().grab(QGuiApplication::primaryScreen()->geometry());
    std::vector<std::pair<std::string, QImage>> pictures;
    for (const Region& region : regions)
        pictures.emplace_back(region.Name, Screen.copy(region.rect(Screen.size())));
    pictures.emplace_back("noise", noise(Screen.size() / 2));
    for (const auto& picture : pictures) {
        const QImage& img = picture.second;
        for (const auto& encoder : encoders) {
            const std::string name = std::string("BM_Png/") + encoder.Name + "/" + picture.first;
            benchmark::RegisterBenchmark(name.c_str(),
                                         [img, &encoder](benchmark::State& state) {
                                             size_t size = 0;
                                             for (auto _ : state)
                                                 size = encoder.encode(img);
                                             state.counters["bytes"] = double(size);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(0.2);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
