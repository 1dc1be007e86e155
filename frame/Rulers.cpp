#include "frame/Rulers.h"

#include "widgets/Canvas.h"

std::vector<Tick> Ticks(int first, int end, int origin) {
    std::vector<Tick> ticks;
    for (int x = first; x < end; ++x)
        if (x % 10 == 0) ticks.push_back({x - origin, x % 50 == 0});
    return ticks;
}

std::vector<RulerLabel> HorizontalLabels(const RulerFrame& f, const TextWidthFn& tw) {
    const int W = f.W, H = f.H, b = f.b, w = f.R() - f.L();
    std::vector<RulerLabel> labels;
    const QString width = QString::number(w);
    const int tww = tw(width);
    if (w > tww + 2) {
        const int x = (W - tww) / 2, end = (W + tww) / 2;
        labels.push_back({width, true, Ltrb(x, 0, end, b), {x, 0}});
        labels.push_back({width, true, Ltrb(x, H - b - 1, end, H - 1), {x, H - b - 1}});
    }
    // The edge labels keep clear of the centred width label, drawn or not.
    const QString left = QString::number(f.L());
    const int twl = tw(left);
    if (twl + tww / 2 + 2 < w / 2) {
        labels.push_back({left, false, Ltrb(b + 2, 0, b + 2 + twl, b), {b + 2, 0}});
        labels.push_back(
            {left, false, Ltrb(b + 2, H - b - 1, b + 2 + twl, H - 1), {b + 2, H - b - 1}});
    }
    const QString right = QString::number(f.R());
    const int twr = tw(right);
    if (twr + tww / 2 + 2 < w / 2) {
        const int x = W - b - 1 - twr;
        labels.push_back({right, false, Ltrb(x, H - b - 1, W - b - 1, H - 1), {x, H - b - 1}});
        labels.push_back({right, false, Ltrb(x, 0, W - b - 1, b), {x, 0}});
    }
    return labels;
}

std::vector<RulerLabel> VerticalLabels(const RulerFrame& f, const TextWidthFn& tw) {
    const int W = f.W, H = f.H, b = f.b, h = f.B() - f.T();
    std::vector<RulerLabel> labels;
    const QString height = QString::number(h);
    const int twh = tw(height);
    if (h > twh + 2) {
        const int y = (H - twh) / 2, bottom = (H + twh) / 2;
        labels.push_back({height, true, Ltrb(0, y, b, bottom), {0, bottom}});
        labels.push_back({height, true, Ltrb(W - b, y, W, bottom), {W - b, bottom}});
    }
    const QString top = QString::number(f.T());
    const int twt = tw(top);
    if (twt + twh / 2 + 2 < h / 2) {
        const int bottom = b + 1 + twt;
        labels.push_back({top, false, Ltrb(0, b + 1, b - 1, bottom), {0, bottom}});
        labels.push_back({top, false, Ltrb(W - b, b + 1, W, bottom), {W - b, bottom}});
    }
    const QString bottomEdge = QString::number(f.B());
    const int twb = tw(bottomEdge);
    if (twb + twh / 2 + 2 < h / 2) {
        const int y = H - b - 1 - twb;
        labels.push_back({bottomEdge, false, Ltrb(W - b, y, W, H - b - 2), {W - b, H - b - 2}});
        labels.push_back({bottomEdge, false, Ltrb(0, y, b, H - b - 2), {0, H - b - 2}});
    }
    return labels;
}

std::vector<QRect> BandRects(int W, int H, int b) {
    return {Ltrb(0, 0, W, b), Ltrb(0, H - b, W, H), Ltrb(0, b, b, H - b), Ltrb(W - b, b, W, H - b)};
}

namespace {
void line(TCanvas& c, int x0, int y0, int x1, int y1) {
    c.MoveTo(x0, y0);
    c.LineTo(x1, y1);
}

void drawLabels(TCanvas& c, const std::vector<RulerLabel>& labels) {
    for (const RulerLabel& l : labels) {
        c.FontColor = l.Red ? QColor(Qt::red) : QColor(Qt::black);
        c.TextRect(l.Clip, l.Origin.x(), l.Origin.y(), l.Text);
    }
}

void paintRulers(TCanvas& c, const RulerFrame& f) {
    const int W = f.W, H = f.H, b = f.b;
    c.PenWidth = 1;
    c.PenColor = Qt::black;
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
    for (const Tick& t : Ticks(f.L(), f.R(), f.cx)) {
        line(c, t.Client, b, t.Client, t.Long ? 0 : b / 2);
        line(c, t.Client, H - b - 1, t.Client, t.Long ? H - 1 : H - b / 2 - 1);
    }
    for (const Tick& t : Ticks(f.T(), f.B(), f.cy)) {
        line(c, b, t.Client, t.Long ? 0 : b / 2, t.Client);
        line(c, W - b - 1, t.Client, t.Long ? W - 1 : W - b / 2 - 1, t.Client);
    }
    const TextWidthFn tw = [&c](const QString& s) { return c.TextWidth(s); };
    c.SetFont(QStringLiteral("Arial"), 8);
    drawLabels(c, HorizontalLabels(f, tw));
    c.MakeRotatedFont();
    drawLabels(c, VerticalLabels(f, tw));
}

void paintPlain(TCanvas& c, const RulerFrame& f, const BandColours& colours) {
    const int W = f.W, H = f.H, b = f.b;
    c.SetFont(QStringLiteral("Arial"), 7);
    c.FontColor = Qt::black;
    const QString caption = QStringLiteral(" Drag and resize ");
    const int tw = c.TextWidth(caption);
    c.TextRect(Ltrb(b, 0, b + tw, b), b, -1, caption);
    // A sunken bevel just outside the hole.
    c.PenWidth = 2;
    c.PenColor = colours.Shadow;
    c.MoveTo(b - 1, H - b + 1);
    c.LineTo(b - 1, b - 1);
    c.LineTo(W - b + 1, b - 1);
    c.PenColor = colours.Highlight;
    c.LineTo(W - b + 1, H - b + 1);
    c.LineTo(b - 1, H - b + 1);
}
} // namespace

void PaintBand(TCanvas& c, const RulerFrame& f, bool showRulers, const BandColours& colours,
               const QImage& pattern) {
    // The whole band's ground: the rulers' face, or the tiled stud.
    const std::vector<QRect> band = BandRects(f.W, f.H, f.b);
    c.BrushColor = colours.Face; // the text background too
    c.SetBrushPattern(showRulers ? QImage() : pattern);
    for (const QRect& r : band)
        c.FillRect(r);
    c.SetBrushPattern(QImage());
    // Lines that start in the hole are cut where the window's region cuts them.
    QRegion region;
    for (const QRect& r : band)
        region += r;
    c.SetClip(region);
    if (showRulers)
        paintRulers(c, f);
    else
        paintPlain(c, f, colours);
    // The outer edge.
    c.PenWidth = 1;
    c.PenColor = colours.Shadow;
    c.MoveTo(0, f.H - 1);
    c.LineTo(0, 0);
    c.LineTo(f.W - 1, 0);
    c.PenColor = colours.Highlight;
    c.LineTo(f.W - 1, f.H - 1);
    c.LineTo(0, f.H - 1);
}
