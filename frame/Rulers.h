#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

namespace orv {

class Canvas;

// The rulers of the frame's band, worked out without a window. Ticks and labels are
// absolute screen coordinates; division and remainder truncate toward zero, as C++'s do,
// so negative multiples of 10 count as well.

// One paint's geometry: client size W x H, band width b, client origin (cx, cy) on screen.
struct RulerFrame {
    int w, h, b, cx, cy;
    int holeLeft() const { return cx + b; } // the hole's first column and row on screen ...
    int holeTop() const { return cy + b; }
    int holeRight() const { return cx + w - b; } // ... and the first ones after it
    int holeBottom() const { return cy + h - b; }
};

// A rectangle from its edges; right and bottom are exclusive.
inline QRect ltrb(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}

struct Tick {
    int client;  // client column (or row) of the tick
    bool isLong; // on a multiple of 50
};
// The ticks of the screen coordinates first .. end - 1 that are multiples of 10, for a
// client area starting at screen coordinate `origin`.
std::vector<Tick> ticks(int first, int end, int origin);

struct RulerLabel {
    QString text;
    bool red; // the size labels; the edge labels are black
    QRect clip;
    QPoint origin; // the text cell's top-left before rotation
};
using TextWidthFn = std::function<int(const QString&)>;
// The labels that fit, in drawing order. The horizontal ones are measured upright, the
// vertical ones along the rotated text.
std::vector<RulerLabel> horizontalLabels(const RulerFrame& f, const TextWidthFn& tw);
std::vector<RulerLabel> verticalLabels(const RulerFrame& f, const TextWidthFn& tw);

// The band, in client coordinates: the four strips and their corners.
std::vector<QRect> bandRects(int W, int H, int b);

// The band's colours: the palette's button colours, so that the rulers read on light and
// dark themes alike. Only the size labels keep their own red.
struct BandColours {
    QColor face, shadow, highlight, text;
};
BandColours bandColours(const QPalette& palette);
// Paints the band of a frame: rulers, or the stud pattern with its caption, and the
// outer edge. Nothing outside the band is touched, so the cost grows with W + H.
void paintBand(Canvas& canvas, const RulerFrame& f, bool showRulers, const BandColours& colours,
               const QImage& pattern);

} // namespace orv
