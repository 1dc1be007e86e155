/*
 * Works out and paints the band around the hole. paintBand fills the four strips, clips to them
 * and then draws either the rulers or the plain caption and bevel, with the outer edge last. For
 * the rulers, ticks and labels are first computed as plain data from a RulerFrame and a text
 * measuring function, then drawn through the canvas. Pen, font, brush and clip are state on that
 * canvas, so the order in which they are set matters.
 */
#include "frame/Rulers.h"

#include "widgets/Canvas.h"

#include <QCoreApplication>

namespace orv {

std::vector<Tick> ticks(int first, int end, int origin) {
    std::vector<Tick> ticks;
    // With first = -12, end = 25 and an origin of -24, the ticks fall on -10, 0, 10 and 20, at
    // client 14, 24, 34 and 44; only the one at 0 is long.
    for (int x = first; x < end; ++x)
        if (x % 10 == 0) ticks.push_back({x - origin, x % 50 == 0});
    return ticks;
}

std::vector<RulerLabel> horizontalLabels(const RulerFrame& f, const TextWidthFn& tw) {
    const int W = f.w, H = f.h, b = f.b, w = f.holeRight() - f.holeLeft();
    std::vector<RulerLabel> labels;
    const QString width = QString::number(w);
    const int tww = tw(width);
    if (w > tww + 2) {
        // For W = 224, b = 12 and a text 18 wide, the label spans 103 to 121, the middle of the
        // client area.
        const int x = (W - tww) / 2, end = (W + tww) / 2;
        labels.push_back({width, true, ltrb(x, 0, end, b), {x, 0}});
        labels.push_back({width, true, ltrb(x, H - b - 1, end, H - 1), {x, H - b - 1}});
    }
    // The edge labels keep clear of the centred width label, drawn or not.
    const QString left = QString::number(f.holeLeft());
    const int twl = tw(left);
    // Half the hole must hold the edge label, half the width label and a gap of 2: with texts 18
    // and 12 wide that is 26, so w = 60 passes and w = 52 does not.
    if (twl + tww / 2 + 2 < w / 2) {
        labels.push_back({left, false, ltrb(b + 2, 0, b + 2 + twl, b), {b + 2, 0}});
        labels.push_back(
            {left, false, ltrb(b + 2, H - b - 1, b + 2 + twl, H - 1), {b + 2, H - b - 1}});
    }
    const QString right = QString::number(f.holeRight());
    const int twr = tw(right);
    if (twr + tww / 2 + 2 < w / 2) {
        const int x = W - b - 1 - twr;
        labels.push_back({right, false, ltrb(x, H - b - 1, W - b - 1, H - 1), {x, H - b - 1}});
        labels.push_back({right, false, ltrb(x, 0, W - b - 1, b), {x, 0}});
    }
    return labels;
}

std::vector<RulerLabel> verticalLabels(const RulerFrame& f, const TextWidthFn& tw) {
    const int W = f.w, H = f.h, b = f.b, h = f.holeBottom() - f.holeTop();
    std::vector<RulerLabel> labels;
    const QString height = QString::number(h);
    const int twh = tw(height);
    if (h > twh + 2) {
        // The rotated text runs upwards, so its origin is the clip's bottom edge and the text
        // width is spent on height.
        const int y = (H - twh) / 2, bottom = (H + twh) / 2;
        labels.push_back({height, true, ltrb(0, y, b, bottom), {0, bottom}});
        labels.push_back({height, true, ltrb(W - b, y, W, bottom), {W - b, bottom}});
    }
    const QString top = QString::number(f.holeTop());
    const int twt = tw(top);
    if (twt + twh / 2 + 2 < h / 2) {
        const int bottom = b + 1 + twt;
        labels.push_back({top, false, ltrb(0, b + 1, b - 1, bottom), {0, bottom}});
        labels.push_back({top, false, ltrb(W - b, b + 1, W, bottom), {W - b, bottom}});
    }
    const QString bottomEdge = QString::number(f.holeBottom());
    const int twb = tw(bottomEdge);
    if (twb + twh / 2 + 2 < h / 2) {
        const int y = H - b - 1 - twb;
        labels.push_back({bottomEdge, false, ltrb(W - b, y, W, H - b - 2), {W - b, H - b - 2}});
        labels.push_back({bottomEdge, false, ltrb(0, y, b, H - b - 2), {0, H - b - 2}});
    }
    return labels;
}

BandColours bandColours(const QPalette& pal) {
    return {pal.color(QPalette::Button), pal.color(QPalette::Dark), pal.color(QPalette::Light),
            pal.color(QPalette::ButtonText)};
}

std::vector<QRect> bandRects(int W, int H, int b) {
    // The top and bottom strips take the corners and the side strips only what lies between, so no
    // pixel is filled twice.
    return {ltrb(0, 0, W, b), ltrb(0, H - b, W, H), ltrb(0, b, b, H - b), ltrb(W - b, b, W, H - b)};
}

namespace {
void line(Canvas& c, int x0, int y0, int x1, int y1) {
    c.moveTo(x0, y0);
    c.lineTo(x1, y1);
}

void drawLabels(Canvas& c, const std::vector<RulerLabel>& labels, const QColor& text) {
    for (const RulerLabel& l : labels) {
        c.fontColor = l.red ? QColor(Qt::red) : text;
        c.textRect(l.clip, l.origin.x(), l.origin.y(), l.text);
    }
}

void paintRulers(Canvas& c, const RulerFrame& f, const QColor& text) {
    const int W = f.w, H = f.h, b = f.b;
    c.penWidth = 1;
    c.penColor = text;
    // The corner squares.
    line(c, b, b, 0, b);
    line(c, b, b, b, 0);
    line(c, b, H - b - 1, 0, H - b - 1);
    line(c, b, H - b - 1, b, H - 1);
    line(c, W - b, b, W - 1, b);
    line(c, W - b - 1, b, W - b - 1, 0);
    line(c, W - b, H - b - 1, W - 1, H - b - 1);
    line(c, W - b - 1, H - b - 1, W - b - 1, H - 1);
    // Each tick starts on the hole's outermost row or column, which is clipped away.
    for (const Tick& t : ticks(f.holeLeft(), f.holeRight(), f.cx)) {
        // A long tick crosses the whole band and a short one half of it, from row 12 to row 6 when
        // b is 12.
        line(c, t.client, b, t.client, t.isLong ? 0 : b / 2);
        line(c, t.client, H - b - 1, t.client, t.isLong ? H - 1 : H - b / 2 - 1);
    }
    for (const Tick& t : ticks(f.holeTop(), f.holeBottom(), f.cy)) {
        line(c, b, t.client, t.isLong ? 0 : b / 2, t.client);
        line(c, W - b - 1, t.client, t.isLong ? W - 1 : W - b / 2 - 1, t.client);
    }
    const TextWidthFn tw = [&c](const QString& s) { return c.textWidth(s); };
    // Labels are measured with the font in force at the call, so each font is set before its
    // labels are worked out, not just before they are drawn.
    c.setFont(QStringLiteral("Arial"), 8);
    drawLabels(c, horizontalLabels(f, tw), text);
    c.makeRotatedFont();
    drawLabels(c, verticalLabels(f, tw), text);
}

void paintPlain(Canvas& c, const RulerFrame& f, const BandColours& colours) {
    const int W = f.w, H = f.h, b = f.b;
    c.setFont(QStringLiteral("Arial"), 7);
    c.fontColor = colours.text;
    const QString caption = QLatin1Char(' ') +
                            QCoreApplication::translate("orv::Rulers", "Drag and resize") +
                            QLatin1Char(' ');
    const int tw = c.textWidth(caption);
    c.textRect(ltrb(b, 0, b + tw, b), b, -1, caption);
    // A sunken bevel just outside the hole.
    c.penWidth = 2;
    c.penColor = colours.shadow;
    // One unbroken path from the bottom left corner: the left and top sides take the shadow, and
    // after the colour change the right and bottom ones the highlight.
    c.moveTo(b - 1, H - b + 1);
    c.lineTo(b - 1, b - 1);
    c.lineTo(W - b + 1, b - 1);
    c.penColor = colours.highlight;
    c.lineTo(W - b + 1, H - b + 1);
    c.lineTo(b - 1, H - b + 1);
}
} // namespace

void paintBand(Canvas& c, const RulerFrame& f, bool showRulers, const BandColours& colours,
               const QImage& pattern) {
    // The whole band's ground: the rulers' face, or the tiled stud.
    const std::vector<QRect> band = bandRects(f.w, f.h, f.b);
    c.brushColor = colours.face; // the text background too
    c.setBrushPattern(showRulers ? QImage() : pattern);
    for (const QRect& r : band)
        c.fillRect(r);
    // Without this the stud would stay set as the brush for the drawing that follows.
    c.setBrushPattern(QImage());
    // Lines that start in the hole are cut where the window's region cuts them.
    QRegion region;
    for (const QRect& r : band)
        region += r;
    c.setClip(region);
    if (showRulers)
        paintRulers(c, f, colours.text);
    else
        paintPlain(c, f, colours);
    // The outer edge.
    c.penWidth = 1;
    c.penColor = colours.shadow;
    c.moveTo(0, f.h - 1);
    c.lineTo(0, 0);
    c.lineTo(f.w - 1, 0);
    c.penColor = colours.highlight;
    c.lineTo(f.w - 1, f.h - 1);
    c.lineTo(0, f.h - 1);
}

} // namespace orv
