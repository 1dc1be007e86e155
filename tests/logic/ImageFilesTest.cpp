#include "capture/ImageFiles.h"
#include "core/Exception.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <libdeflate.h>
#include <set>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace orv {

namespace {

// A picture whose every pixel differs from its neighbours, so row order, channel order
// and padding mistakes all show.
QImage pattern(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7 + y) & 0xff, (x * 3 + 40) & 0xff, (y * 11 + 5) & 0xff));
    return img;
}

// Flat blocks of 16 x 16 pixels, which JPEG keeps nearly exact away from their edges.
const QRgb blockColours[] = {qRgb(255, 0, 0),     qRgb(0, 255, 0),   qRgb(0, 0, 255),
                             qRgb(255, 255, 255), qRgb(0, 0, 0),     qRgb(128, 128, 128),
                             qRgb(255, 255, 0),   qRgb(0, 200, 200), qRgb(90, 30, 160),
                             qRgb(250, 160, 120), qRgb(20, 60, 20),  qRgb(200, 0, 100)};

QImage blocks() {
    QImage img(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, blockColours[(y / 16) * 4 + x / 16]);
    return img;
}

QByteArray toBytes(const QImage& img, ImageFormat format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    switch (format) {
    case ImageFormat::Bmp:
        writeBmp(img, buffer);
        break;
    case ImageFormat::Jpeg:
        writeJpeg(img, buffer);
        break;
    case ImageFormat::Png:
        writePng(img, buffer);
        break;
    }
    return buffer.data();
}

quint32 u32(const QByteArray& b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 u16(const QByteArray& b, int at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// Checks every header field and every pixel of `bmp` against `src`.
void expectBmpOf(const QByteArray& bmp, const QImage& src) {
    const int w = src.width(), h = src.height();
    const int rowBytes = (w * 3 + 3) / 4 * 4;
    ASSERT_EQ(bmp.size(), bmpHeaderBytes + rowBytes * h);
    EXPECT_EQ(bmp.left(2), "BM");
    EXPECT_EQ(u32(bmp, 2), quint32(bmp.size()));
    EXPECT_EQ(u16(bmp, 6), 0);
    EXPECT_EQ(u16(bmp, 8), 0);
    EXPECT_EQ(u32(bmp, 10), quint32(bmpHeaderBytes));
    EXPECT_EQ(u32(bmp, 14), 40u);
    EXPECT_EQ(qint32(u32(bmp, 18)), w);
    EXPECT_EQ(qint32(u32(bmp, 22)), h);
    EXPECT_EQ(u16(bmp, 26), 1);
    EXPECT_EQ(u16(bmp, 28), 24);
    EXPECT_EQ(u32(bmp, 30), 0u); // no compression
    EXPECT_EQ(u32(bmp, 34), quint32(rowBytes * h));
    for (int at = 38; at < bmpHeaderBytes; at += 4)
        EXPECT_EQ(u32(bmp, at), 0u) << "header offset " << at;

    int wrong = 0;
    for (int y = 0; y < h; ++y) {
        const uchar* row = reinterpret_cast<const uchar*>(bmp.constData()) + bmpHeaderBytes +
                           qsizetype(h - 1 - y) * rowBytes; // bottom-up
        for (int x = 0; x < w; ++x) {
            const QRgb p = src.pixel(x, y);
            wrong +=
                row[3 * x] != qBlue(p) || row[3 * x + 1] != qGreen(p) || row[3 * x + 2] != qRed(p);
        }
        for (int pad = w * 3; pad < rowBytes; ++pad)
            wrong += row[pad] != 0;
    }
    EXPECT_EQ(wrong, 0);
}

struct Decoded {
    int width = 0, height = 0, components = 0;
    J_COLOR_SPACE colorSpace = JCS_UNKNOWN;
    bool progressive = true, jfif = false;
    int lumaQuant0 = 0, lumaQuant63 = 0;
    QImage pixels;
};

Decoded decodeJpeg(const QByteArray& data) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
                 (unsigned long)data.size());
    jpeg_read_header(&info, TRUE);
    Decoded d;
    d.width = int(info.image_width);
    d.height = int(info.image_height);
    d.components = info.num_components;
    d.colorSpace = info.jpeg_color_space;
    d.progressive = info.progressive_mode;
    d.jfif = info.saw_JFIF_marker;
    d.lumaQuant0 = info.quant_tbl_ptrs[0]->quantval[0];
    d.lumaQuant63 = info.quant_tbl_ptrs[0]->quantval[63];
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    d.pixels = QImage(d.width, d.height, QImage::Format_RGB888);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = d.pixels.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return d;
}

// The markers of a JPEG file up to its first scan.
std::vector<int> markersOf(const QByteArray& data) {
    std::vector<int> markers;
    for (int at = 2; at + 4 <= data.size() && uchar(data[at]) == 0xff;) {
        const int marker = uchar(data[at + 1]);
        markers.push_back(marker);
        if (marker == 0xda) break;
        at += 2 + qFromBigEndian<quint16>(data.constData() + at + 2);
    }
    return markers;
}

quint32 hash(quint32 v) {
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    return v ^ (v >> 16);
}

// A picture like a busy screen, in four parts: dark strokes on white like lines of text,
// a smooth gradient, photo-like noise over a slow change, and flat panels.
QImage screen(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const bool left = x < w / 2, top = y < h / 2;
            const quint32 noise = hash(quint32(y) * 65536 + quint32(x));
            QRgb p;
            if (left && top) { // 7-pixel glyph cells in 16-pixel lines
                const bool ink = y % 16 < 11 && hash(quint32(y / 16 * 4096 + x / 7)) % 3 != 0 &&
                                 (hash(quint32(y * 4096 + x)) & 7) < 3;
                const int grey = ink ? int(noise % 90) : 255;
                p = qRgb(grey, grey, grey);
            } else if (top) {
                p = qRgb(x * 255 / w, y * 255 / h, 255 - x * 127 / w);
            } else if (left) {
                const int base = (x + y) * 200 / (w + h);
                p = qRgb(base + int(noise & 31), base / 2 + int(noise >> 8 & 31),
                         255 - base - int(noise >> 16 & 31));
            } else {
                const int panel = x * 5 / w + y * 3 / h * 5;
                p = qRgb(40 * (panel % 7), 200 - 25 * (panel % 8), 90 + 30 * (panel % 5));
            }
            line[x] = p;
        }
    }
    return img;
}

// Rows that each PNG filter type predicts best: a black row (none), a row of noise
// repeated (up), a ramp under a row of noise (sub), each byte the mean of its left and
// upper neighbours (average), and a ramp under a flat stretch continued by a copy of the
// noise above it (Paeth, which takes the left byte where the row above is flat and the
// upper one where the row continues it).
QImage everyFilter() {
    const int w = 36, half = w / 2 * 3;
    std::vector<std::vector<int>> rows;
    auto noise = [&](int seed) {
        std::vector<int> r(w * 3);
        for (int i = 0; i < w * 3; ++i)
            r[i] = int(hash(quint32(seed * 1000 + i)) & 255);
        return r;
    };
    std::vector<int> ramp(w * 3);
    for (int i = 0; i < w * 3; ++i)
        ramp[i] = (i / 3 * 7 + i % 3 * 50) & 255;
    rows.push_back(noise(1));
    rows.push_back(rows.back());             // up
    rows.push_back(std::vector<int>(w * 3)); // none
    rows.push_back(noise(2));
    std::vector<int> average(w * 3);
    for (int i = 0; i < w * 3; ++i)
        average[i] = ((i >= 3 ? average[i - 3] : 0) + rows.back()[i]) / 2;
    rows.push_back(average);
    rows.push_back(noise(3));
    rows.push_back(ramp); // sub
    std::vector<int> flatThenNoise = noise(4);
    std::fill(flatThenNoise.begin(), flatThenNoise.begin() + half, 100);
    rows.push_back(flatThenNoise);
    std::vector<int> paeth = flatThenNoise;
    std::copy(ramp.begin(), ramp.begin() + half, paeth.begin());
    rows.push_back(paeth);
    QImage img(w, int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(
                x, y,
                qRgb(rows[y][3 * x] & 255, rows[y][3 * x + 1] & 255, rows[y][3 * x + 2] & 255));
    return img;
}

// A PNG file read by hand: chunk types in order (every length and CRC checked), the
// header and the inflated rows.
struct PngLayout {
    QStringList chunks;
    quint32 width = 0, height = 0;
    QByteArray headerRest; // depth, colour type, compression, filter method, interlace
    QByteArray rows;
};

PngLayout readPng(const QByteArray& png) {
    PngLayout layout;
    EXPECT_EQ(png.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    QByteArray idat;
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        if (at + 12 + qsizetype(length) > png.size()) break;
        const QByteArray type = png.mid(at + 4, 4), data = png.mid(at + 8, length);
        const quint32 crc = libdeflate_crc32(
            0, reinterpret_cast<const uchar*>(png.constData() + at + 4), length + 4);
        EXPECT_EQ(crc, qFromBigEndian<quint32>(png.constData() + at + 8 + length)) << type.data();
        layout.chunks << QString::fromLatin1(type);
        if (type == "IHDR" && length == 13) {
            layout.width = qFromBigEndian<quint32>(data.constData());
            layout.height = qFromBigEndian<quint32>(data.constData() + 4);
            layout.headerRest = data.mid(8);
        }
        if (type == "IDAT") idat += data;
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size()) << "bytes after the last whole chunk";
    const size_t rowsSize = (size_t(layout.width) * 3 + 1) * layout.height;
    layout.rows.resize(qsizetype(rowsSize) + 1); // room for one byte too many
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    size_t got = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress(inflater, idat.constData(), size_t(idat.size()),
                                   layout.rows.data(), layout.rows.size(), &got);
    libdeflate_free_decompressor(inflater);
    EXPECT_EQ(result, LIBDEFLATE_SUCCESS);
    EXPECT_EQ(got, rowsSize);
    layout.rows.resize(qsizetype(got));
    return layout;
}

// R, G, B bytes of every pixel, rows top to bottom.
QByteArray rgbBytes(const QImage& img) {
    const QImage rgb = img.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    for (int y = 0; y < rgb.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    return bytes;
}

// ImageMagick's reading of a PNG file, as rgbBytes gives it.
QByteArray magickRgb(const QByteArray& png) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.png");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(png) != png.size()) return "(not written)";
    f.close();
    QProcess convert;
    convert.start("convert", {path, "-depth", "8", "rgb:-"});
    if (!convert.waitForFinished(120000) || convert.exitCode() != 0)
        return "(convert failed) " + convert.readAllStandardError();
    return convert.readAllStandardOutput();
}

const struct {
    ImageFormat format;
    const char* name;
} formats[] = {
    {ImageFormat::Bmp, "a.bmp"}, {ImageFormat::Jpeg, "a.jpg"}, {ImageFormat::Png, "a.png"}};

// Pixel formats the writers take besides a capture's RGB32, as a loaded picture may have.
const struct {
    const char* name;
    QImage::Format format;
} otherPixelFormats[] = {
    {"RGB888", QImage::Format_RGB888},
    {"ARGB32", QImage::Format_ARGB32},
    {"ARGB32 premultiplied", QImage::Format_ARGB32_Premultiplied},
    {"RGB16", QImage::Format_RGB16},
    {"Indexed8", QImage::Format_Indexed8},
    {"Grayscale8", QImage::Format_Grayscale8},
};

std::string saveError(const QImage& img, const QString& path, ImageFormat format) {
    try {
        saveImageFile(img, path, format);
    } catch (const Exception& e) {
        return e.message.toStdString();
    }
    return "no error";
}

} // namespace

TEST(ImageFiles, BmpHeaderRowsAndPadding) {
    struct Case {
        int w, h;
        int rowBytes; // three bytes a pixel, filled to a multiple of 4
    } cases[] = {{176, 126, 528}, {1, 1, 4}, {3, 2, 12}, {4, 3, 12}, {5, 1, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const QImage src = pattern(c.w, c.h);
        const QByteArray bmp = toBytes(src, ImageFormat::Bmp);
        EXPECT_EQ(bmp.size(), bmpHeaderBytes + c.h * c.rowBytes);
        expectBmpOf(bmp, src);
        // Another reader agrees.
        EXPECT_EQ(QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_RGB32), src);
    }
}

TEST(ImageFiles, BmpFromOtherPixelFormats) {
    for (const auto& f : otherPixelFormats) {
        SCOPED_TRACE(f.name);
        const QImage input = pattern(13, 7).convertToFormat(f.format);
        expectBmpOf(toBytes(input, ImageFormat::Bmp), input.convertToFormat(QImage::Format_RGB32));
    }
}

TEST(ImageFiles, JpegIsBaselineColourAtQuality90) {
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_RGB888,
                                      QImage::Format_ARGB32, QImage::Format_Indexed8};
    for (QImage::Format format : formats) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const QByteArray jpeg = toBytes(blocks().convertToFormat(format), ImageFormat::Jpeg);
        const std::vector<int> markers = markersOf(jpeg);
        ASSERT_GE(markers.size(), 2u);
        EXPECT_EQ(markers.front(), 0xe0);                                          // JFIF
        EXPECT_NE(std::find(markers.begin(), markers.end(), 0xc0), markers.end()); // baseline
        EXPECT_EQ(std::find(markers.begin(), markers.end(), 0xc2), markers.end()); // progressive
        EXPECT_EQ(markers.back(), 0xda);

        const Decoded d = decodeJpeg(jpeg);
        EXPECT_EQ(d.width, 64);
        EXPECT_EQ(d.height, 48);
        EXPECT_EQ(d.components, 3);
        EXPECT_EQ(d.colorSpace, JCS_YCbCr);
        EXPECT_FALSE(d.progressive);
        EXPECT_TRUE(d.jfif);
        // The standard luminance table scaled for quality 90: 16 -> 3 and 99 -> 20.
        EXPECT_EQ(d.lumaQuant0, 3);
        EXPECT_EQ(d.lumaQuant63, 20);

        int worst = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                if (x % 16 < 3 || x % 16 > 12 || y % 16 < 3 || y % 16 > 12) continue;
                const QRgb want = blockColours[(y / 16) * 4 + x / 16];
                const QRgb got = d.pixels.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(got) - qRed(want)),
                                  std::abs(qGreen(got) - qGreen(want)),
                                  std::abs(qBlue(got) - qBlue(want))});
            }
        EXPECT_LE(worst, 4);
    }
}

TEST(ImageFiles, JpegOfASinglePixel) {
    const Decoded d = decodeJpeg(toBytes(QImage(1, 1, QImage::Format_RGB32), ImageFormat::Jpeg));
    EXPECT_EQ(d.width, 1);
    EXPECT_EQ(d.height, 1);
}

// libjpeg's own file of `img` at quality 90 with a restart every `interval` MCUs (0: none).
QByteArray libjpegFile(const QImage& img, unsigned interval) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* file = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &file, &size);
    info.image_width = JDIMENSION(img.width());
    info.image_height = JDIMENSION(img.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    info.restart_interval = interval;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uchar*>(img.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray bytes(reinterpret_cast<const char*>(file), qsizetype(size));
    free(file);
    return bytes;
}

// The restart interval a JPEG file declares before its scan; 0 without one.
int restartIntervalOf(const QByteArray& jpeg) {
    for (int at = 2; at + 6 <= jpeg.size() && uchar(jpeg[at]) == 0xff;) {
        if (uchar(jpeg[at + 1]) == 0xdd) return qFromBigEndian<quint16>(jpeg.constData() + at + 4);
        if (uchar(jpeg[at + 1]) == 0xda) break;
        at += 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
    }
    return 0;
}

// Strips encoded apart must make the very file libjpeg writes with a restart every strip:
// the whole height in the frame header, RST0-RST7 in turn, and each strip's colour
// predictions started afresh. MCUs are 16x16 pixels; heights below, at and above the
// number of strips, partial MCUs at the edges, and an interval capped at 65535 MCUs.
TEST(ImageFiles, JpegStripsAreLibjpegsRestartIntervals) {
    const struct {
        const char* name;
        QImage img;
        int strips;
        int interval; // MCUs
    } cases[] = {
        {"1x1", pattern(1, 1), 4, 0},
        {"16x16", pattern(16, 16), 2, 0},      // one MCU
        {"17x17", pattern(17, 17), 2, 2},      // two rows of two MCUs
        {"13x40 in 2", pattern(13, 40), 2, 2}, // three MCU rows: 2 and 1
        {"13x40 in 3", pattern(13, 40), 3, 1}, //
        {"13x40 in 8", pattern(13, 40), 8, 1}, // fewer rows than strips
        {"641x359 in 2", screen(641, 359), 2, 12 * 41},
        {"641x359 in 5", screen(641, 359), 5, 5 * 41},
        {"641x359 in 23", screen(641, 359), 23, 41}, // one MCU row each
        {"15001x3", screen(15001, 3), 3, 0},         // one MCU row, very wide
        {"1920x1080 in 24", screen(1920, 1080), 24, 3 * 120},
        {"5000x4000 in 1", screen(5000, 4000), 1, 209 * 313}, // 313 MCUs a row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        writeJpegInStrips(c.img, buffer, c.strips);
        const QByteArray jpeg = buffer.data();
        EXPECT_EQ(restartIntervalOf(jpeg), c.interval);
        EXPECT_TRUE(jpeg == libjpegFile(c.img, unsigned(c.interval)))
            << "not libjpeg's file with that restart interval";
    }
}

// Strips of a picture taller than a JPEG frame header can say would each be fine alone.
TEST(ImageFiles, JpegTallerThanItsHeaderIsRefused) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_THROW(writeJpegInStrips(pattern(1, 65501), buffer, 4), Exception);
}

// What the JPEG tools say of a 4K screen written on every thread.
TEST(ImageFiles, JpegStripsPassTheJpegTools) {
    QTemporaryDir dir;
    const QString path = dir.filePath("screen.jpg");
    const QImage img = screen(3840, 2160);
    saveImageFile(img, path, ImageFormat::Jpeg);
    QProcess check;
    check.start("jpeginfo", {"-c", path});
    ASSERT_TRUE(check.waitForFinished(60000));
    const QString report = check.readAllStandardOutput();
    EXPECT_EQ(check.exitCode(), 0) << report.toStdString();
    EXPECT_TRUE(report.contains("3840 x 2160 24bit N JFIF") && report.trimmed().endsWith("OK"))
        << report.toStdString(); // N: baseline, not progressive
    QProcess decode;
    decode.start("djpeg", {"-ppm", path});
    ASSERT_TRUE(decode.waitForFinished(60000));
    EXPECT_EQ(decode.exitCode(), 0) << decode.readAllStandardError().toStdString();
    const QByteArray ppm = decode.readAllStandardOutput();
    EXPECT_TRUE(ppm.startsWith("P6\n3840 2160\n255\n"));
    EXPECT_EQ(ppm.size(), 17 + 3840 * 2160 * 3);
    EXPECT_TRUE(decode.readAllStandardError().isEmpty()); // djpeg warns of corrupt data
}

TEST(ImageFiles, PngReadsBackAsTheCapture) {
    const QImage odd = screen(641, 359);
    // Rows longer than the picture's width, as a picture made over another's pixels has.
    const QImage view(odd.constScanLine(5) + 17 * 4, 300, 200, odd.bytesPerLine(),
                      QImage::Format_RGB32);
    struct Case {
        const char* name;
        QImage img;
    } cases[] = {
        {"1x1", pattern(1, 1)},
        {"1x70", pattern(1, 70)},
        {"9x1", pattern(9, 1)},
        {"13x7", pattern(13, 7)},
        {"176x126", pattern(176, 126)},
        {"every filter", everyFilter()},
        // 64, 65 and 129 rows: the encoder converts bands of 64 rows.
        {"5x64", pattern(5, 64)},
        {"3x65", screen(3, 65)},
        {"31x129", screen(31, 129)},
        {"641x359", odd},
        {"300x200 inside 641x359", view},
        {"1920x1080", screen(1920, 1080)},
        {"3840x2160", screen(3840, 2160)},
    };
    std::set<int> filtersUsed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray png = toBytes(c.img, ImageFormat::Png);
        const PngLayout layout = readPng(png);
        EXPECT_EQ(layout.chunks, QStringList({"IHDR", "IDAT", "IEND"}));
        EXPECT_EQ(layout.width, quint32(c.img.width()));
        EXPECT_EQ(layout.height, quint32(c.img.height()));
        EXPECT_EQ(layout.headerRest, QByteArray("\x08\x02\x00\x00\x00", 5)); // 8-bit RGB
        for (qsizetype row = 0; row < layout.rows.size(); row += c.img.width() * 3 + 1)
            filtersUsed.insert(layout.rows[row]);

        EXPECT_EQ(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32), c.img);
        EXPECT_TRUE(magickRgb(png) == rgbBytes(c.img)) << "ImageMagick reads other pixels";
    }
    // So every filter's encoding has been read back.
    EXPECT_EQ(filtersUsed, (std::set<int>{0, 1, 2, 3, 4}));
}

// Strips compressed apart must join into one stream that inflates, checksum and all, to
// the rows a single strip gives: the filters see the row above a strip's first row, the
// Adler-32 covers every strip, and only the last strip's block is final. Heights below,
// at and above the number of strips, single rows and pixels, odd and very wide rows.
TEST(ImageFiles, PngStripsJoinIntoOneStream) {
    struct Case {
        const char* name;
        QImage img;
        std::vector<int> strips;
    } cases[] = {
        {"1x1", pattern(1, 1), {2, 16}},
        {"9x1", pattern(9, 1), {3}},
        {"1x70", pattern(1, 70), {2, 69, 70, 71}},
        {"13x7", pattern(13, 7), {2, 6, 7, 8}},
        {"every filter", everyFilter(), {2, 4, 9}},
        {"641x359", screen(641, 359), {2, 3, 30, 358, 359}},
        {"15001x3", screen(15001, 3), {2, 3, 4}}, // ImageMagick reads 16000 columns at most
        {"1920x1080", screen(1920, 1080), {24}},
    };
    for (const Case& c : cases) {
        QBuffer single;
        single.open(QIODevice::WriteOnly);
        writePngInStrips(c.img, single, 1);
        const QByteArray rows = readPng(single.data()).rows;
        for (const int strips : c.strips) {
            SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(strips) + " strips");
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            writePngInStrips(c.img, buffer, strips);
            const QByteArray png = buffer.data();
            const PngLayout layout = readPng(png);
            EXPECT_EQ(layout.chunks, QStringList({"IHDR", "IDAT", "IEND"}));
            EXPECT_TRUE(layout.rows == rows) << "other filtered rows than in one strip";
            EXPECT_EQ(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32), c.img);
            EXPECT_TRUE(magickRgb(png) == rgbBytes(c.img)) << "ImageMagick reads other pixels";
        }
    }
}

// How many strips the writers cut rows into: enough for every thread on large pictures,
// one where strips would be small, never more than the rows.
TEST(ImageFiles, StripCount) {
    const qsizetype wideRow = qsizetype(1 << 28) * 3 + 1;
    const struct {
        qsizetype bytes;
        int rows, threads, strips;
    } cases[] = {
        {4, 1, 15, 1},            // 1x1 as PNG rows
        {30100, 100, 15, 1},      // 100x100
        {230420, 20, 15, 1},      // 3840x20
        {264983, 23, 15, 2},      // 3840x23: just over one strip's least
        {6221880, 1080, 15, 24},  // 1920x1080 in strips of 256 KiB
        {24885360, 2160, 15, 30}, // 3840x2160: twice the threads
        {24885360, 2160, 4, 8},   //
        {24885360, 2160, 1, 2},   //
        {24885360, 2160, 0, 2},   // a machine that reports no cores
        {24883200, 135, 15, 30},  // 3840x2160 as JPEG pixels in rows of MCUs
        {60001, 1, 15, 1},        // one row cannot be cut
        {wideRow * 3, 3, 1, 3},   // 2.4 GB: strips of 1 GiB at most, one a row here
        {wideRow * 8, 8, 1, 7},   // 6 GiB and 8 bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(stripCount(c.bytes, c.rows, c.threads), c.strips)
            << c.bytes << " bytes in " << c.rows << " rows for " << c.threads << " threads";
}

TEST(ImageFiles, PngFromOtherPixelFormats) {
    for (const auto& f : otherPixelFormats) {
        SCOPED_TRACE(f.name);
        const QImage input = pattern(13, 7).convertToFormat(f.format);
        EXPECT_EQ(QImage::fromData(toBytes(input, ImageFormat::Png), "PNG")
                      .convertToFormat(QImage::Format_RGB32),
                  input.convertToFormat(QImage::Format_RGB32));
    }
}

// A screen of one colour shrinks to almost nothing (its raw rows are 25 MB).
TEST(ImageFiles, PngIsCompressed) {
    QImage flat(3840, 2160, QImage::Format_RGB32);
    flat.fill(qRgb(212, 208, 200));
    EXPECT_LT(toBytes(flat, ImageFormat::Png).size(), 40000);
}

TEST(ImageFiles, PngOfAnEmptyImageIsRefused) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_THROW(writePng(QImage(), buffer), Exception);
    EXPECT_TRUE(buffer.data().isEmpty());
}

TEST(ImageFiles, SaveReplacesTheFileWhole) {
    QTemporaryDir dir;
    const QImage img = pattern(50, 30);
    for (const auto& f : formats) {
        const QString path = dir.filePath(f.name);
        ASSERT_TRUE(writeFile(path, QByteArray(200000, 'x'))); // longer than the new file
        saveImageFile(img, path, f.format);
        EXPECT_EQ(readFile(path), toBytes(img, f.format)) << f.name;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"a.bmp", "a.jpg", "a.png"}));
}

TEST(ImageFiles, UncreatableFileNamesTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath("plain"), "not a folder"));
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {dir.filePath("missing/a.bmp"), "No such file or directory"},
        {dir.filePath("plain/a.bmp"), "Not a directory"},
        {dir.filePath(QString(300, 'n') + ".bmp"), "File name too long"},
    };
    for (const auto& c : cases)
        for (const auto& f : formats)
            EXPECT_EQ(saveError(pattern(4, 4), c.path, f.format),
                      ("Cannot create file " + c.path + ": " + c.reason).toStdString());
}

// A FIFO, a socket or a device in the file's place, or where a link points, stays as it is:
// the save is refused as a file that cannot be created, without opening it (a FIFO would
// wait for a reader).
TEST(ImageFiles, SpecialFilesAreNotReplaced) {
    QTemporaryDir dir;
    const auto fifo = [](const QByteArray& path) { return ::mkfifo(path.constData(), 0644) == 0; };
    const auto socket = [](const QByteArray& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool made = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return made;
    };
    // A node like /dev/null's (only root may make one), rather than the system's own.
    const auto device = [](const QByteArray& path) {
        return ::mknod(path.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    };
    const auto linkTo = [&](std::function<bool(const QByteArray&)> make) {
        return [&dir, make](const QByteArray& path) {
            return make(QFile::encodeName(dir.filePath("special"))) &&
                   ::symlink("special", path.constData()) == 0;
        };
    };
    const struct {
        const char* name;
        ImageFormat format;
        std::function<bool(const QByteArray&)> make;
        bool onlyRoot;
    } cases[] = {
        {"fifo.bmp", ImageFormat::Bmp, fifo, false},
        {"socket.jpg", ImageFormat::Jpeg, socket, false},
        {"null.png", ImageFormat::Png, device, true},
        {"link-to-fifo.bmp", ImageFormat::Bmp, linkTo(fifo), false},
        {"link-to-null.bmp", ImageFormat::Bmp, linkTo(device), true},
    };
    const auto kind = [](const QString& path, bool follow) {
        struct stat st {};
        const QByteArray name = QFile::encodeName(path);
        const int result = follow ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st);
        return result == 0 ? std::pair(st.st_mode & S_IFMT, st.st_rdev) : std::pair(0u, dev_t(0));
    };
    for (const auto& c : cases) {
        if (c.onlyRoot && ::geteuid() != 0) continue;
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(c.make(QFile::encodeName(path)));
        const auto itself = kind(path, false), named = kind(path, true);
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System);
        EXPECT_EQ(saveError(pattern(4, 4), path, c.format),
                  ("Cannot create file " + path + ": Not a regular file").toStdString());
        EXPECT_EQ(kind(path, false), itself);
        EXPECT_EQ(kind(path, true), named);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System), before);
        QFile::remove(dir.filePath("special"));
    }
}

TEST(ImageFiles, ReadOnlyFolderKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bmp");
    ASSERT_TRUE(writeFile(path, "old picture"));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_EQ(saveError(pattern(4, 4), path, ImageFormat::Bmp),
              ("Cannot create file " + path + ": Permission denied").toStdString());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readFile(path), "old picture");
}

// A full disk, played by a file-size limit. The small picture fails only when the file's
// buffer is flushed at the end, the large ones part-way.
TEST(ImageFiles, WriteErrorKeepsTheOldFile) {
    QImage noise(300, 300, QImage::Format_RGB32); // too varied to compress below the limit
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            noise.setPixel(x, y, (x * 2654435761u) ^ (y * 40503u * 2246822519u));
    struct Case {
        const char* name;
        QImage img;
        ImageFormat format;
    } cases[] = {
        {"small.bmp", noise.copy(0, 0, 40, 40), ImageFormat::Bmp},
        {"large.bmp", noise, ImageFormat::Bmp},
        {"large.jpg", noise, ImageFormat::Jpeg},
        {"large.png", noise, ImageFormat::Png},
    };

    QTemporaryDir dir;
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    limited.rlim_cur = 4096;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(writeFile(path, "old picture"));
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const std::string error = saveError(c.img, path, c.format);
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_EQ(error, ("Cannot write file " + path + ": ").toStdString() + std::strerror(EFBIG));
        EXPECT_EQ(readFile(path), "old picture");
    }
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"large.bmp", "large.jpg", "large.png", "small.bmp"}));
}

} // namespace orv
