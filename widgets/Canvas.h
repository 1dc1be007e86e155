#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

class QPainter;

// A small drawing surface over QPainter that keeps the conventions the frame's painting
// is written in: a line leaves out its end point and a chain continues from the last
// end; labels are clipped, opaque text placed by the top-left of their text cell; a
// rotated font runs bottom to top. Coordinates are the painter's logical ones.
class TCanvas {
public:
    TCanvas(QPainter& painter, int pixelsPerInch);

    QColor PenColor = Qt::black;
    int PenWidth = 1;
    QColor BrushColor = Qt::white; // fills, and the background of text
    QColor FontColor = Qt::black;

    // From now on fills tile `pattern` from the canvas origin; a null image goes back to
    // BrushColor.
    void SetBrushPattern(const QImage& pattern);

    // The font by family and size in points at the canvas's pixels per inch; upright.
    void SetFont(const QString& family, int points);
    // Turns the current font by 90 degrees: text runs bottom to top, letter tops facing
    // left. From its origin it covers the columns to the right (the cell's height) and
    // the rows upward (the text's width).
    void MakeRotatedFont();

    // Nothing is drawn outside `region` from here on.
    void SetClip(const QRegion& region);

    void MoveTo(int x, int y);
    // A horizontal or vertical line from the current position up to (x, y). A 1-pixel pen
    // leaves (x, y) out; a wider pen covers w x w pixels around each point, both ends
    // included, from x - w / 2 (and y - w / 2) on.
    void LineTo(int x, int y);
    void FillRect(const QRect& r);
    int TextWidth(const QString& text) const;
    // Fills `clip` with the brush colour, then draws `text` cut to it with the top-left of
    // its text cell (before any rotation) at (x, y).
    void TextRect(const QRect& clip, int x, int y, const QString& text);

private:
    QPainter& Painter;
    int PixelsPerInch;
    QPoint PenPos;
    QImage Pattern;
    QImage Tile; // the pattern repeated: a few large copies fill faster than many small ones
    QFont Font;
    bool Rotated = false;
};
