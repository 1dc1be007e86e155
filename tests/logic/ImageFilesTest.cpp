#include "capture/ImageFiles.h"
#include "platform/Error.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A picture whose every pixel differs from its neighbours, so row order, channel order
// and padding mistakes all show.
QImage Pattern(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7 + y) & 0xff, (x * 3 + 40) & 0xff, (y * 11 + 5) & 0xff));
    return img;
}

// Flat blocks of 16 x 16 pixels, which JPEG keeps nearly exact away from their edges.
const QRgb BlockColours[] = {qRgb(255, 0, 0),     qRgb(0, 255, 0),   qRgb(0, 0, 255),
                             qRgb(255, 255, 255), qRgb(0, 0, 0),     qRgb(128, 128, 128),
                             qRgb(255, 255, 0),   qRgb(0, 200, 200), qRgb(90, 30, 160),
                             qRgb(250, 160, 120), qRgb(20, 60, 20),  qRgb(200, 0, 100)};

QImage Blocks() {
    QImage img(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, BlockColours[(y / 16) * 4 + x / 16]);
    return img;
}

QByteArray ToBytes(const QImage& img, bool jpeg) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (jpeg)
        WriteJpeg(img, buffer);
    else
        WriteBmp(img, buffer);
    return buffer.data();
}

quint32 U32(const QByteArray& b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 U16(const QByteArray& b, int at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// Checks every header field and every pixel of `bmp` against `src`.
void ExpectBmpOf(const QByteArray& bmp, const QImage& src) {
    const int w = src.width(), h = src.height();
    const int rowBytes = (w * 3 + 3) / 4 * 4;
    ASSERT_EQ(bmp.size(), BmpHeaderBytes + rowBytes * h);
    EXPECT_EQ(bmp.left(2), "BM");
    EXPECT_EQ(U32(bmp, 2), quint32(bmp.size()));
    EXPECT_EQ(U16(bmp, 6), 0);
    EXPECT_EQ(U16(bmp, 8), 0);
    EXPECT_EQ(U32(bmp, 10), quint32(BmpHeaderBytes));
    EXPECT_EQ(U32(bmp, 14), 40u);
    EXPECT_EQ(qint32(U32(bmp, 18)), w);
    EXPECT_EQ(qint32(U32(bmp, 22)), h);
    EXPECT_EQ(U16(bmp, 26), 1);
    EXPECT_EQ(U16(bmp, 28), 24);
    EXPECT_EQ(U32(bmp, 30), 0u); // no compression
    EXPECT_EQ(U32(bmp, 34), quint32(rowBytes * h));
    for (int at = 38; at < BmpHeaderBytes; at += 4)
        EXPECT_EQ(U32(bmp, at), 0u) << "header offset " << at;

    int wrong = 0;
    for (int y = 0; y < h; ++y) {
        const uchar* row = reinterpret_cast<const uchar*>(bmp.constData()) + BmpHeaderBytes +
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
    int Width = 0, Height = 0, Components = 0;
    J_COLOR_SPACE ColorSpace = JCS_UNKNOWN;
    bool Progressive = true, Jfif = false;
    int LumaQuant0 = 0, LumaQuant63 = 0;
    QImage Pixels;
};

Decoded DecodeJpeg(const QByteArray& data) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
                 (unsigned long)data.size());
    jpeg_read_header(&info, TRUE);
    Decoded d;
    d.Width = int(info.image_width);
    d.Height = int(info.image_height);
    d.Components = info.num_components;
    d.ColorSpace = info.jpeg_color_space;
    d.Progressive = info.progressive_mode;
    d.Jfif = info.saw_JFIF_marker;
    d.LumaQuant0 = info.quant_tbl_ptrs[0]->quantval[0];
    d.LumaQuant63 = info.quant_tbl_ptrs[0]->quantval[63];
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    d.Pixels = QImage(d.Width, d.Height, QImage::Format_RGB888);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = d.Pixels.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return d;
}

// The markers of a JPEG file up to its first scan.
std::vector<int> Markers(const QByteArray& data) {
    std::vector<int> markers;
    for (int at = 2; at + 4 <= data.size() && uchar(data[at]) == 0xff;) {
        const int marker = uchar(data[at + 1]);
        markers.push_back(marker);
        if (marker == 0xda) break;
        at += 2 + qFromBigEndian<quint16>(data.constData() + at + 2);
    }
    return markers;
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

std::string SaveError(const QImage& img, const QString& path, bool jpeg) {
    try {
        SaveImageFile(img, path, jpeg);
    } catch (const Exception& e) {
        return e.Message.toStdString();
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
        const QImage src = Pattern(c.w, c.h);
        const QByteArray bmp = ToBytes(src, false);
        EXPECT_EQ(bmp.size(), BmpHeaderBytes + c.h * c.rowBytes);
        ExpectBmpOf(bmp, src);
        // Another reader agrees.
        EXPECT_EQ(QImage::fromData(bmp, "BMP").convertToFormat(QImage::Format_RGB32), src);
    }
}

TEST(ImageFiles, BmpFromOtherPixelFormats) {
    const QImage src = Pattern(13, 7);
    const QImage::Format formats[] = {
        QImage::Format_RGB888, QImage::Format_ARGB32,   QImage::Format_ARGB32_Premultiplied,
        QImage::Format_RGB16,  QImage::Format_Indexed8, QImage::Format_Grayscale8};
    for (QImage::Format format : formats) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const QImage input = src.convertToFormat(format);
        ExpectBmpOf(ToBytes(input, false), input.convertToFormat(QImage::Format_RGB32));
    }
}

TEST(ImageFiles, JpegIsBaselineColourAtQuality90) {
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_RGB888,
                                      QImage::Format_ARGB32, QImage::Format_Indexed8};
    for (QImage::Format format : formats) {
        SCOPED_TRACE(testing::Message() << "format " << format);
        const QByteArray jpeg = ToBytes(Blocks().convertToFormat(format), true);
        const std::vector<int> markers = Markers(jpeg);
        ASSERT_GE(markers.size(), 2u);
        EXPECT_EQ(markers.front(), 0xe0);                                          // JFIF
        EXPECT_NE(std::find(markers.begin(), markers.end(), 0xc0), markers.end()); // baseline
        EXPECT_EQ(std::find(markers.begin(), markers.end(), 0xc2), markers.end()); // progressive
        EXPECT_EQ(markers.back(), 0xda);

        const Decoded d = DecodeJpeg(jpeg);
        EXPECT_EQ(d.Width, 64);
        EXPECT_EQ(d.Height, 48);
        EXPECT_EQ(d.Components, 3);
        EXPECT_EQ(d.ColorSpace, JCS_YCbCr);
        EXPECT_FALSE(d.Progressive);
        EXPECT_TRUE(d.Jfif);
        // The standard luminance table scaled for quality 90: 16 -> 3 and 99 -> 20.
        EXPECT_EQ(d.LumaQuant0, 3);
        EXPECT_EQ(d.LumaQuant63, 20);

        int worst = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                if (x % 16 < 3 || x % 16 > 12 || y % 16 < 3 || y % 16 > 12) continue;
                const QRgb want = BlockColours[(y / 16) * 4 + x / 16];
                const QRgb got = d.Pixels.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(got) - qRed(want)),
                                  std::abs(qGreen(got) - qGreen(want)),
                                  std::abs(qBlue(got) - qBlue(want))});
            }
        EXPECT_LE(worst, 4);
    }
}

TEST(ImageFiles, JpegOfASinglePixel) {
    const Decoded d = DecodeJpeg(ToBytes(QImage(1, 1, QImage::Format_RGB32), true));
    EXPECT_EQ(d.Width, 1);
    EXPECT_EQ(d.Height, 1);
}

TEST(ImageFiles, SaveReplacesTheFileWhole) {
    QTemporaryDir dir;
    const QImage img = Pattern(50, 30);
    for (bool jpeg : {false, true}) {
        const QString path = dir.filePath(jpeg ? "a.jpg" : "a.bmp");
        WriteFile(path, QByteArray(200000, 'x')); // longer than the new file
        SaveImageFile(img, path, jpeg);
        EXPECT_EQ(ReadFile(path), ToBytes(img, jpeg)) << jpeg;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"a.bmp", "a.jpg"}));
}

TEST(ImageFiles, UncreatableFileNamesTheFile) {
    QTemporaryDir dir;
    WriteFile(dir.filePath("plain"), "not a folder");
    const QString paths[] = {
        dir.filePath("missing/a.bmp"), dir.filePath("plain/a.bmp"),
        dir.filePath(QString(300, 'n') + ".bmp"), // longer than a name may be
    };
    for (const QString& path : paths)
        for (bool jpeg : {false, true})
            EXPECT_EQ(SaveError(Pattern(4, 4), path, jpeg),
                      ("Cannot create file " + path).toStdString());
}

TEST(ImageFiles, ReadOnlyFolderKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bmp");
    WriteFile(path, "old picture");
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_EQ(SaveError(Pattern(4, 4), path, false), ("Cannot create file " + path).toStdString());
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(ReadFile(path), "old picture");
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
        bool jpeg;
    } cases[] = {
        {"small.bmp", noise.copy(0, 0, 40, 40), false},
        {"large.bmp", noise, false},
        {"large.jpg", noise, true},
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
        WriteFile(path, "old picture");
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const std::string error = SaveError(c.img, path, c.jpeg);
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_EQ(error, ("Cannot write file " + path + ": ").toStdString() + std::strerror(EFBIG));
        EXPECT_EQ(ReadFile(path), "old picture");
    }
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"large.bmp", "large.jpg", "small.bmp"}));
}
