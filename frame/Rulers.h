#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

class TCanvas;

// The rulers of the frame's band, worked out without a window. Ticks and labels are
// absolute screen coordinates; division and remainder truncate toward zero, as C++'s do,
// so negative multiples of 10 count as well.

// One paint's geometry: client size W x H, band width b, client origin (cx, cy) on screen.
struct RulerFrame {
    int W, H, b, cx, cy;
    int L() const { return cx + b; } // the hole's first column and row on screen ...
    int T() const { return cy + b; }
    int R() const { return cx + W - b; } // ... and the first ones after it
    int B() const { return cy + H - b; }
};

// A rectangle from its edges; right and bottom are exclusive.
inline QRect Ltrb(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}

struct Tick {
    int Client; // client column (or row) of the tick
    bool Long;  // on a multiple of 50
};
// The ticks of the screen coordinates first .. end - 1 that are multiples of 10, for a
// client area starting at screen coordinate `origin`.
std::vector<Tick> Ticks(int first, int end, int origin);

struct RulerLabel {
    QString Text;
    bool Red; // the size labels; the edge labels are black
    QRect Clip;
    QPoint Origin; // the text cell's top-left before rotation
};
using TextWidthFn = std::function<int(const QString&)>;
// The labels that fit, in drawing order. The horizontal ones are measured upright, the
// vertical ones along the rotated text.
std::vector<RulerLabel> HorizontalLabels(const RulerFrame& f, const TextWidthFn& tw);
std::vector<RulerLabel> VerticalLabels(const RulerFrame& f, const TextWidthFn& tw);

// The band, in client coordinates: the four strips and their corners.
std::vector<QRect> BandRects(int W, int H, int b);

struct BandColours {
    QColor Face, Shadow, Highlight;
};
// Paints the band of a frame: rulers, or the stud pattern with its caption, and the
// outer edge. Nothing outside the band is touched, so the cost grows with W + H.
void PaintBand(TCanvas& canvas, const RulerFrame& f, bool showRulers, const BandColours& colours,
               const QImage& pattern);
