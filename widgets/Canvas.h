#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

class QPainter;

namespace orv {

// A small drawing surface over QPainter that keeps the conventions the frame's painting
// is written in: a line leaves out its end point and a chain continues from the last
// end; labels are clipped, opaque text placed by the top-left of their text cell; a
// rotated font runs bottom to top. Coordinates are the painter's logical ones.
class Canvas {
public:
    Canvas(QPainter& painter, int pixelsPerInch);

    QColor penColor = Qt::black;
    int penWidth = 1;
    QColor brushColor = Qt::white; // fills, and the background of text
    QColor fontColor = Qt::black;

    // From now on fills tile `pattern` from the canvas origin; a null image goes back to
    // brushColor.
    void setBrushPattern(const QImage& pattern);

    // The font by family and size in points at the canvas's pixels per inch; upright.
    void setFont(const QString& family, int points);
    // Turns the current font by 90 degrees: text runs bottom to top, letter tops facing
    // left. From its origin it covers the columns to the right (the cell's height) and
    // the rows upward (the text's width).
    void makeRotatedFont();

    // Nothing is drawn outside `region` from here on.
    void setClip(const QRegion& region);

    void moveTo(int x, int y);
    // A horizontal or vertical line from the current position up to (x, y). A 1-pixel pen
    // leaves (x, y) out; a wider pen covers w x w pixels around each point, both ends
    // included, from x - w / 2 (and y - w / 2) on.
    void lineTo(int x, int y);
    void fillRect(const QRect& r);
    int textWidth(const QString& text) const;
    // Fills `clip` with the brush colour, then draws `text` cut to it with the top-left of
    // its text cell (before any rotation) at (x, y).
    void textRect(const QRect& clip, int x, int y, const QString& text);

private:
    QPainter& m_painter;
    int m_pixelsPerInch;
    QPoint m_penPos;
    QImage m_pattern;
    QImage m_tile; // the pattern repeated: a few large copies fill faster than many small ones
    QFont m_font;
    bool m_rotated = false;
};

} // namespace orv
