#include <QFile>
#include <QImage>
#include <QRegion>
#include <QSvgRenderer>
#include <QtEndian>
#include <gtest/gtest.h>

// The pictures are compiled into the static libraries, whose resources are registered
// only when asked for by name.
static void registerResources() {
    Q_INIT_RESOURCE(orv);
    Q_INIT_RESOURCE(capture);
}

namespace orv {

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerResources(); }
};

struct BmpHeader {
    int width = 0, height = 0, bits = 0;
};

// The file's own header: QImage widens a 4-bit picture when it loads it.
BmpHeader readBmpHeader(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray d = f.read(54);
    if (d.size() < 54 || !d.startsWith("BM")) return {};
    auto at = [&](int offset) { return d.constData() + offset; };
    return {qFromLittleEndian<qint32>(at(18)), qFromLittleEndian<qint32>(at(22)),
            qFromLittleEndian<quint16>(at(28))};
}

TEST_F(ResourcesTest, BitmapsHaveTheirSizeAndDepth) {
    const struct {
        const char* path;
        int width, height, bits;
    } cases[] = {
        {":/body.bmp", 100, 260, 24},           {":/black.bmp", 102, 77, 8},
        {":/glyphs/close.bmp", 16, 16, 4},      {":/glyphs/record.bmp", 16, 16, 4},
        {":/glyphs/fullscreen.bmp", 16, 16, 4}, {":/glyphs/preferences.bmp", 16, 16, 4},
        {":/glyphs/print.bmp", 32, 16, 4},      {":/glyphs/save.bmp", 32, 16, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const BmpHeader h = readBmpHeader(c.path);
        EXPECT_EQ(h.width, c.width);
        EXPECT_EQ(h.height, c.height);
        EXPECT_EQ(h.bits, c.bits);
        const QImage img(c.path);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), QSize(c.width, c.height));
    }
}

// Counts the pixels of one 16 x 16 image that are not the glyph's transparent colour,
// and tells whether all of them are grey.
struct Symbol {
    int pixels = 0;
    bool grey = true;
};

Symbol symbolIn(const QImage& glyph, int left) {
    const QRgb background = glyph.pixel(0, glyph.height() - 1);
    Symbol s;
    for (int y = 0; y < 16; ++y)
        for (int x = left; x < left + 16; ++x) {
            const QRgb p = glyph.pixel(x, y);
            if (p == background) continue;
            ++s.pixels;
            s.grey = s.grey && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
        }
    return s;
}

TEST_F(ResourcesTest, GlyphsDrawASymbolOnTheirLowerLeftColour) {
    for (const char* name : {"close", "record", "fullscreen", "preferences"}) {
        SCOPED_TRACE(name);
        const QImage glyph(QString(":/glyphs/%1.bmp").arg(name));
        const Symbol s = symbolIn(glyph, 0);
        EXPECT_GT(s.pixels, 10);
        EXPECT_LT(s.pixels, 16 * 16 - 40); // the skin shows around it
    }
    // Two images side by side: the normal one, and the greyed one for a disabled button.
    for (const char* name : {"print", "save"}) {
        SCOPED_TRACE(name);
        const QImage glyph(QString(":/glyphs/%1.bmp").arg(name));
        const Symbol normal = symbolIn(glyph, 0), greyed = symbolIn(glyph, 16);
        EXPECT_GT(normal.pixels, 10);
        EXPECT_FALSE(normal.grey);
        EXPECT_GT(greyed.pixels, 10);
        EXPECT_TRUE(greyed.grey);
        EXPECT_EQ(glyph.pixel(16, 15), glyph.pixel(0, 15)); // one background for both
    }
}

TEST_F(ResourcesTest, StartPictureIsBlackPaletteEntryZero) {
    const QImage img(":/black.bmp");
    // Stops the test here on another format, since color() and pixelIndex() below need a palette.
    ASSERT_EQ(img.format(), QImage::Format_Indexed8);
    EXPECT_EQ(img.color(0), qRgb(0, 0, 0));
    int others = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            others += img.pixelIndex(x, y) != 0;
    EXPECT_EQ(others, 0);
}

// The remote control's window shows only the capsule; no white corner may reach into it.
TEST_F(ResourcesTest, BodyPictureFillsTheCapsuleAndIsWhiteOutside) {
    const QImage body = QImage(":/body.bmp").convertToFormat(QImage::Format_RGB32);
    // The ellipses are widest where the rectangle ends: the upper at 62 / 2 = 31, the lower at 98
    // + 162 / 2 = 179, which is 31 + 148. The sides therefore join without a step.
    const QRegion capsule = QRegion(0, 31, 100, 148) | QRegion(0, 0, 100, 62, QRegion::Ellipse) |
                            QRegion(0, 98, 100, 162, QRegion::Ellipse);
    int whiteInside = 0, greyish = 0, inside = 0;
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 100; ++x) {
            if (!capsule.contains(QPoint(x, y))) continue;
            const QRgb p = body.pixel(x, y);
            ++inside;
            whiteInside += p == qRgb(255, 255, 255);
            // White passes this test too, which is why it is counted separately above.
            greyish += qAbs(qRed(p) - qBlue(p)) < 12 && qGray(p) > 60;
        }
    EXPECT_EQ(whiteInside, 0);
    EXPECT_EQ(greyish, inside);
    for (QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 259), QPoint(99, 259)})
        EXPECT_EQ(body.pixel(corner), qRgb(255, 255, 255));
}

TEST_F(ResourcesTest, IconsHaveTheirSizesAndATransparentSurround) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage icon(QString(":/icons/orv-%1.png").arg(size));
        // An icon that fails to load has size 0 x 0, so the test ends before pixels are read from
        // it.
        ASSERT_EQ(icon.size(), QSize(size, size));
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    }
    QSvgRenderer svg(QStringLiteral(":/icons/orv.svg"));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox(), QRect(0, 0, 256, 256));
    EXPECT_FALSE(QImage(":/logo.png").isNull());
}

} // namespace

} // namespace orv
