#include "desktop/Screen.h"
#include "frame/CaptureFrame.h"
#include "frame/Rulers.h"
#include "remote/RemoteControl.h"
#include "tests/support/TestSupport.h"
#include "widgets/Canvas.h"

#include <QApplication>
#include <QPainter>
#include <gtest/gtest.h>

namespace orv {

namespace {
const QRgb sentinel = qRgb(0, 255, 0); // never painted by the band
const QRgb black = qRgb(0, 0, 0);
const int margin = 3; // the band is painted through a translated painter, as in the window

// The band of `f` in client coordinates, with a sentinel margin around it.
class Band {
public:
    Band(const RulerFrame& f, bool rulers, const QImage& pattern,
         const BandColours& colours = bandColours(qApp->palette()))
        : f(f), colours(colours), image(f.w + 2 * margin, f.h + 2 * margin, QImage::Format_RGB32) {
        image.fill(sentinel);
        QPainter p(&image);
        p.translate(margin, margin);
        Canvas canvas(p, screenPixelsPerInch());
        paintBand(canvas, f, rulers, colours, pattern);
    }
    QRgb at(int x, int y) const { return image.pixel(x + margin, y + margin); }
    bool inBand(int x, int y) const {
        return x >= 0 && y >= 0 && x < f.w && y < f.h &&
               (x < f.b || y < f.b || x >= f.w - f.b || y >= f.h - f.b);
    }
    // '#' the button text's colour, '.' button face, 'x' anything else.
    char kind(int x, int y) const {
        const QRgb c = at(x, y);
        return c == colours.text.rgb() ? '#' : c == colours.face.rgb() ? '.' : 'x';
    }
    bool hasInk(const QRect& r) const {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (at(x, y) != colours.face.rgb()) return true;
        return false;
    }
    // Text in the button text's colour, smoothed onto the face: a pixel at least halfway
    // from the face to that colour, and on the way between them.
    bool hasTextInk(const QRect& r) const {
        const QColor f = colours.face, t = colours.text;
        const double d[3] = {double(t.red() - f.red()), double(t.green() - f.green()),
                             double(t.blue() - f.blue())};
        const double length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = QColor::fromRgb(at(x, y));
                const double v[3] = {double(c.red() - f.red()), double(c.green() - f.green()),
                                     double(c.blue() - f.blue())};
                const double along = (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / length2;
                double off2 = 0;
                for (int i = 0; i < 3; ++i)
                    off2 += (v[i] - along * d[i]) * (v[i] - along * d[i]);
                if (along >= 0.5 && off2 < 30 * 30) return true;
            }
        return false;
    }
    bool hasRedInk(const QRect& r) const {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = QColor::fromRgb(at(x, y));
                if (c.red() > c.green() + 60 && c.red() > c.blue() + 60) return true;
            }
        return false;
    }
    // Every pixel outside the band, the hole and the margin, still the sentinel.
    int paintedOutside() const {
        int n = 0;
        for (int y = -margin; y < f.h + margin; ++y)
            for (int x = -margin; x < f.w + margin; ++x)
                if (!inBand(x, y) && at(x, y) != sentinel) ++n;
        return n;
    }

    RulerFrame f;
    BandColours colours;
    QImage image;
};

// Widths as the rulers measure them: the upright 8-point font.
TextWidthFn rulerTextWidth() {
    return [](const QString& s) {
        QImage scratch(1, 1, QImage::Format_RGB32);
        QPainter p(&scratch);
        Canvas c(p, screenPixelsPerInch());
        c.setFont(QStringLiteral("Arial"), 8);
        return c.textWidth(s);
    };
}

QStringList texts(const std::vector<RulerLabel>& labels) {
    QStringList t;
    for (const RulerLabel& l : labels)
        t << l.text;
    return t;
}

bool covered(const std::vector<RulerLabel>& labels, int x, int y) {
    for (const RulerLabel& l : labels)
        if (l.clip.contains(x, y)) return true;
    return false;
}

// A dark theme as Fusion users set it up: light text on dark buttons.
QPalette darkPalette() {
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x35, 0x35, 0x35));
    for (auto role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
        dark.setColor(role, Qt::white);
    return dark;
}

class FramePaint : public OrvTest {};
} // namespace

// Each ruler, read from the band's inner edge outward: a long tick shows 11 pixels, a
// short one 5; the corner lines run the band's full depth.
TEST_F(FramePaint, TicksCornerLinesAndLabels) {
    struct Ticks {
        int first, count;
        std::vector<int> longs;
    };
    // clang-format off
    struct Case {
        const char* what;
        RulerFrame f;
        Ticks columns, rows;
        QStringList horizontal, vertical;
    } cases[] = {
        {"worked example", {200, 150, 12, 100, 50}, {20, 17, {50, 100, 150}}, {20, 12, {50, 100}}, {"176", "176", "112", "112", "288", "288"}, {"126", "126", "62", "62", "188", "188"}},
        {"moved 3 right", {200, 150, 12, 103, 50}, {17, 18, {47, 97, 147}}, {20, 12, {50, 100}}, {"176", "176", "115", "115", "291", "291"}, {"126", "126", "62", "62", "188", "188"}},
        {"left of and above the primary screen", {96, 110, 12, -69, -100}, {19, 7, {19, 69}}, {20, 8, {50}}, {"72", "72", "-57", "-57", "15", "15"}, {"86", "86", "-88", "-88", "-2", "-2"}},
        {"smallest frame, hole on a tick", {25, 25, 12, 108, 138}, {12, 1, {}}, {12, 1, {12}}, {}, {}},
        {"smallest frame, hole off the ticks", {25, 25, 12, 109, 139}, {0, 0, {}}, {0, 0, {}}, {}, {}},
    };
    // clang-format on
    const std::string longTick(11, '#'), shortTick = "#####......", none(11, '.');
    // In a light and a dark theme the lines and the edge numbers take the button text's
    // colour; the sizes stay red.
    for (const QPalette& palette : {qApp->palette(), darkPalette()})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.what << ", text "
                         << palette.color(QPalette::ButtonText).name().toStdString());
            const RulerFrame& f = c.f;
            const int W = f.w, H = f.h, b = f.b;
            const Band band(f, true, frame->patternBitmap(), bandColours(palette));
            const auto horizontal = horizontalLabels(f, rulerTextWidth());
            const auto vertical = verticalLabels(f, rulerTextWidth());
            EXPECT_EQ(texts(horizontal), c.horizontal);
            EXPECT_EQ(texts(vertical), c.vertical);

            auto expected = [](const Ticks& t, int at, std::initializer_list<int> corners) {
                for (int corner : corners)
                    if (at == corner) return 'L';
                for (int i = 0; i < t.count; ++i)
                    if (at == t.first + 10 * i)
                        return std::count(t.longs.begin(), t.longs.end(), at) ? 'L' : 's';
                return '-';
            };
            auto profile = [&](char kind) {
                return kind == 'L' ? longTick : kind == 's' ? shortTick : none;
            };
            for (int x = 1; x < W - 1; ++x) {
                const std::string want = profile(expected(c.columns, x, {b, W - b - 1}));
                std::string top, bottom;
                for (int d = 0; d < b - 1; ++d) {
                    top += band.kind(x, b - 1 - d);
                    bottom += band.kind(x, H - b + d);
                }
                if (!covered(horizontal, x, 0)) {
                    EXPECT_EQ(top, want) << "top column " << x;
                }
                if (!covered(horizontal, x, H - 2)) {
                    EXPECT_EQ(bottom, want) << "bottom column " << x;
                }
            }
            for (int y = b; y < H - b; ++y) {
                const std::string want = profile(expected(c.rows, y, {b, H - b - 1}));
                std::string left, right;
                for (int d = 0; d < b - 1; ++d) {
                    left += band.kind(b - 1 - d, y);
                    right += band.kind(W - b + d, y);
                }
                if (!covered(vertical, 0, y)) {
                    EXPECT_EQ(left, want) << "left row " << y;
                }
                if (!covered(vertical, W - 1, y)) {
                    EXPECT_EQ(right, want) << "right row " << y;
                }
            }
            for (const auto* labels : {&horizontal, &vertical})
                for (const RulerLabel& l : *labels) {
                    EXPECT_TRUE(band.hasInk(l.clip)) << l.text.toStdString();
                    EXPECT_EQ(band.hasRedInk(l.clip), l.red) << l.text.toStdString();
                    EXPECT_EQ(band.hasTextInk(l.clip), !l.red) << l.text.toStdString();
                }
            EXPECT_EQ(band.paintedOutside(), 0);
        }
}

TEST_F(FramePaint, OuterEdgeIsShadowAtTopLeftAndHighlightAtBottomRight) {
    for (bool rulers : {true, false}) {
        const RulerFrame f{200, 150, 12, 100, 50};
        const Band band(f, rulers, frame->patternBitmap());
        const QRgb shadow = band.colours.shadow.rgb(), light = band.colours.highlight.rgb();
        for (int x = 0; x < f.w - 1; ++x)
            EXPECT_EQ(band.at(x, 0), shadow) << x;
        for (int y = 0; y < f.h; ++y)
            EXPECT_EQ(band.at(0, y), shadow) << y;
        for (int y = 0; y < f.h; ++y)
            EXPECT_EQ(band.at(f.w - 1, y), light) << y;
        for (int x = 1; x < f.w; ++x)
            EXPECT_EQ(band.at(x, f.h - 1), light) << x;
    }
}

// Rulers off: the stud tiled from the client origin, the caption at the hole's left edge,
// a sunken bevel of two pixels just outside the hole.
TEST_F(FramePaint, PlainBandShowsTheStudTheCaptionAndTheBevel) {
    const QImage& stud = frame->patternBitmap();
    for (const QPalette& palette : {qApp->palette(), darkPalette()})
        for (const RulerFrame& f :
             {RulerFrame{200, 150, 12, 100, 50}, RulerFrame{25, 25, 12, 7, 3}}) {
            SCOPED_TRACE(testing::Message()
                         << f.w << ", text "
                         << palette.color(QPalette::ButtonText).name().toStdString());
            const int W = f.w, H = f.h, b = f.b;
            const Band band(f, false, stud, bandColours(palette));
            QImage scratch(1, 1, QImage::Format_RGB32);
            QPainter sp(&scratch);
            Canvas measure(sp, screenPixelsPerInch());
            measure.setFont(QStringLiteral("Arial"), 7);
            const QRect caption = ltrb(b, 0, b + measure.textWidth(" Drag and resize "), b);
            const QRect bevel = ltrb(b - 2, b - 2, W - b + 2, H - b + 2);
            for (int y = 1; y < H - 1; ++y)
                for (int x = 1; x < W - 1; ++x) {
                    if (!band.inBand(x, y) || caption.contains(x, y) || bevel.contains(x, y))
                        continue;
                    ASSERT_EQ(band.at(x, y), stud.pixel(x % 8, y % 8)) << x << "," << y;
                }
            // The caption: text on button face from the hole's left edge, cut at the frame's edge.
            EXPECT_TRUE(band.hasTextInk(caption.intersected(ltrb(b, 1, W - 1, b - 2))));
            EXPECT_EQ(band.kind(b, 4), '.'); // its leading blank
            EXPECT_EQ(band.paintedOutside(), 0);
            const QRgb shadow = band.colours.shadow.rgb(), light = band.colours.highlight.rgb();
            for (int d : {1, 2}) {
                EXPECT_EQ(band.at(b - d, H / 2), shadow);
                EXPECT_EQ(band.at(W / 2, b - d), shadow);
                EXPECT_EQ(band.at(W - b - 1 + d, H / 2), light);
                EXPECT_EQ(band.at(W / 2, H - b - 1 + d), light);
            }
        }
}

// The window paints through the same function, at its own position, in the colours of
// the moment; the stud keeps the colours it was made with.
TEST_F(FramePaint, TheFrameWindowPaintsItsBandAtItsPosition) {
    const int border = frame->frameOffset();
    frame->setClientWidth(200);
    frame->setClientHeight(150);
    const QImage stud = frame->patternBitmap();
    QPalette changed = frame->palette();
    changed.setColor(QPalette::Button, QColor(0xc0, 0xd0, 0xe0));
    changed.setColor(QPalette::ButtonText, QColor(0x20, 0x30, 0xf0));
    struct Case {
        QPoint client;
        bool rulers;
        bool changePalette;
    } cases[] = {{{100, 50}, true, false},  {{103, 50}, true, false}, {{-40, -20}, true, false},
                 {{100, 50}, false, false}, {{100, 50}, true, true},  {{100, 50}, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.client.x() << "," << c.client.y() << " rulers "
                                        << c.rulers << " palette " << c.changePalette);
        frame->move(c.client - QPoint(border, border));
        remote->setShowRulers(c.rulers); // the frame is told
        frame->setPalette(c.changePalette ? changed : qApp->palette());
        const QImage shown = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const RulerFrame f{200, 150, frame->bandWidth(), c.client.x(), c.client.y()};
        const Band expected(f, c.rulers, stud, bandColours(frame->palette()));
        int differ = 0;
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x)
                if (expected.inBand(x, y) &&
                    shown.pixel(x + border, y + border) != expected.at(x, y))
                    ++differ;
        EXPECT_EQ(differ, 0);
        if (c.changePalette && c.rulers) {
            EXPECT_EQ(shown.pixel(border + 5, border + 5), 0xffc0d0e0);
        }
    }
}

TEST(FramePaintCanvas, LinesLeaveTheirEndOutAndChainsContinue) {
    // clang-format off
    struct Case {
        const char* what;
        int width;
        std::vector<QPoint> chain; // moveTo the first, lineTo the others
        std::vector<const char*> picture;
    } cases[] = {
        {"rightward", 1, {{1, 1}, {5, 1}}, {"......", ".####.", "......"}},
        {"leftward", 1, {{5, 1}, {1, 1}}, {"......", "..####", "......"}},
        {"down then left", 1, {{4, 0}, {4, 3}, {1, 3}}, {"....#.", "....#.", "....#.", "..###."}},
        {"up", 1, {{1, 3}, {1, 0}}, {"......", ".#....", ".#....", ".#...."}},
        {"a point", 1, {{2, 1}, {2, 1}}, {"......", "......", "......"}},
        {"two pixels wide", 2, {{2, 1}, {2, 3}}, {".##...", ".##...", ".##...", ".##...", "......"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        const int h = int(c.picture.size());
        QImage image(6, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            Canvas canvas(p, 96);
            canvas.penWidth = c.width;
            canvas.moveTo(c.chain[0].x(), c.chain[0].y());
            for (size_t i = 1; i < c.chain.size(); ++i)
                canvas.lineTo(c.chain[i].x(), c.chain[i].y());
        }
        std::vector<std::string> got;
        for (int y = 0; y < h; ++y) {
            std::string row;
            for (int x = 0; x < 6; ++x)
                row += image.pixel(x, y) == black ? '#' : '.';
            got.push_back(row);
        }
        EXPECT_EQ(got, std::vector<std::string>(c.picture.begin(), c.picture.end())) << c.what;
    }
}

// Also left of and above the origin, and for a pattern whose size does not divide the
// fill's internal tile.
TEST(FramePaintCanvas, APatternBrushTilesFromTheCanvasOrigin) {
    for (QSize size : {QSize(8, 8), QSize(7, 3)}) {
        QImage pattern(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                pattern.setPixel(x, y, qRgb(x * 30, y * 30, 7));
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(sentinel);
        {
            QPainter p(&image);
            p.translate(3, 5);
            Canvas canvas(p, 96);
            canvas.setBrushPattern(pattern);
            canvas.fillRect(QRect(-2, -3, 290, 280));
        }
        auto mod = [](int a, int n) { return (a % n + n) % n; };
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x) {
                const int cx = x - 3, cy = y - 5;
                const bool inside = cx >= -2 && cx < 288 && cy >= -3 && cy < 277;
                ASSERT_EQ(image.pixel(x, y),
                          inside ? pattern.pixel(mod(cx, size.width()), mod(cy, size.height()))
                                 : sentinel)
                    << x << "," << y;
            }
    }
}

namespace {
// Where the text drew: neither its background nor the untouched sentinel.
QRect inkBox(const QImage& image, QRgb background) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background && image.pixel(x, y) != sentinel)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The 8-point ruler font at 96 pixels per inch: 11 pixels.
QFontMetrics rulerFontMetrics() {
    QFont f(QStringLiteral("Arial"));
    // 8 points are 8 * 96 / 72 = 10.67 pixels, rounded to 11.
    f.setPixelSize(11);
    return QFontMetrics(f);
}

QImage textImage(bool rotated, QRect clip, QPoint origin, const QString& text) {
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(sentinel);
    QPainter p(&image);
    Canvas canvas(p, 96);
    canvas.setFont(QStringLiteral("Arial"), 8);
    if (rotated) canvas.makeRotatedFont();
    canvas.brushColor = Qt::white;
    canvas.textRect(clip, origin.x(), origin.y(), text);
    return image;
}
} // namespace

// The text cell's top-left is the reference point; the clip rectangle is filled first
// and nothing is drawn outside it.
TEST(FramePaintCanvas, TextRectFillsItsClipAndPlacesTheCellByItsTopLeft) {
    const QFontMetrics fm = rulerFontMetrics();
    const QRgb white = qRgb(255, 255, 255);
    const QRect clip(5, 5, 40, 30);
    const QImage a = textImage(false, clip, {10, 10}, "88");
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(a.pixel(x, y) == sentinel, !clip.contains(x, y)) << x << "," << y;
    const QRect ink = inkBox(a, white);
    EXPECT_GE(ink.top(), 10);
    EXPECT_LT(ink.bottom(), 10 + fm.ascent());
    EXPECT_GE(ink.left(), 10);
    EXPECT_LT(ink.right(), 10 + fm.horizontalAdvance("88"));
    EXPECT_EQ(inkBox(textImage(false, clip, {10, 15}, "88"), white), ink.translated(0, 5));
    // Cut to a narrower clip, the text stops at its edge.
    const QImage cut = textImage(false, QRect(5, 5, 12, 30), {10, 10}, "88");
    EXPECT_EQ(inkBox(cut, sentinel), QRect(5, 5, 12, 30)); // nothing drawn beyond the clip
    EXPECT_EQ(inkBox(cut, white).right(), 16);
}

// The rotated font runs from bottom to top with the letters' tops to the left: the first
// letter is lowest, and an underscore, at the foot of its letter, lies furthest right.
TEST(FramePaintCanvas, RotatedTextRunsUpFromItsOriginWithTopsFacingLeft) {
    const QFontMetrics fm = rulerFontMetrics();
    const int width = fm.horizontalAdvance("8_");
    const QRgb white = qRgb(255, 255, 255);
    const QImage image = textImage(true, QRect(0, 0, 60, 60), {10, 50}, "8_");
    const QRect all = inkBox(image, white);
    // Rotated, the font's height runs along x to the right of the origin, and the advance runs
    // along y upward from 50.
    EXPECT_GE(all.left(), 10);
    EXPECT_LT(all.right(), 10 + fm.height());
    EXPECT_LT(all.bottom(), 50);
    EXPECT_GE(all.top(), 50 - width - 1); // a smoothed glyph may overhang by a pixel
    // The 8 is the lower part of the run, the underscore the upper.
    const int split = 50 - fm.horizontalAdvance("8");
    // Both copies begin at column 0, so their x coordinates can still be compared with each other.
    const QRect eight = inkBox(image.copy(0, split, 60, 60 - split), white);
    const QRect underscore = inkBox(image.copy(0, 0, 60, split), white);
    EXPECT_GT(eight.height(), 3);
    EXPECT_GT(underscore.left(), eight.center().x());
    // An underscore is a thin stroke, and after the turn its thickness lies along x, where the 8
    // shows its full height.
    EXPECT_GT(eight.width(), underscore.width() * 2);
}

} // namespace orv
