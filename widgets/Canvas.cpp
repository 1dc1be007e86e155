/*
 * Draws lines, filled rectangles and text cells through a QPainter held by reference, which must
 * outlive the canvas. Colours and pen width are read at each draw, while the pen position, pattern
 * and font stay as their setters left them. A pattern is laid out once in a large tile that
 * fillRect then copies piece by piece; text backgrounds take the plain brush colour even while a
 * pattern is set.
 */
#include "widgets/Canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <cstring>

namespace orv {

Canvas::Canvas(QPainter& painter, int pixelsPerInch)
    : m_painter(painter), m_pixelsPerInch(pixelsPerInch) {}

void Canvas::setFont(const QString& family, int points) {
    m_font = QFont(family);
    // At 96 pixels per inch, 10 points come to 13.3 and so to 13 pixels.
    m_font.setPixelSize(int(std::lround(points * m_pixelsPerInch / 72.0)));
    // A new font starts upright, so makeRotatedFont has to follow this call, not precede it.
    m_rotated = false;
}

void Canvas::makeRotatedFont() {
    m_rotated = true;
}

void Canvas::setClip(const QRegion& region) {
    m_painter.setClipRegion(region);
}

void Canvas::moveTo(int x, int y) {
    m_penPos = QPoint(x, y);
}

void Canvas::lineTo(int x, int y) {
    const QPoint from = m_penPos;
    m_penPos = QPoint(x, y);
    Q_ASSERT(from.x() == x || from.y() == y);
    int left = std::min(from.x(), x), right = std::max(from.x(), x);
    int top = std::min(from.y(), y), bottom = std::max(from.y(), y);
    if (penWidth <= 1) {
        // The end point stays out, whichever way the line runs.
        if (from.y() == y) {
            // From (2, 5) to (6, 5) this fills columns 2 to 5, and on the way back 3 to 6. A line
            // of no length draws nothing.
            if (x > from.x())
                --right;
            else if (x < from.x())
                ++left;
            else
                return;
        } else if (y > from.y()) {
            --bottom;
        } else {
            ++top;
        }
        m_painter.fillRect(QRect(left, top, right - left + 1, bottom - top + 1), penColor);
        return;
    }
    // With a width of 3, a line from (10, 4) to (20, 4) fills columns 9 to 21 and rows 3 to 5.
    const int back = penWidth / 2;
    m_painter.fillRect(
        QRect(left - back, top - back, right - left + penWidth, bottom - top + penWidth), penColor);
}

void Canvas::setBrushPattern(const QImage& pattern) {
    m_pattern = pattern.convertToFormat(QImage::Format_RGB32);
    m_tile = QImage();
    if (m_pattern.isNull()) return;
    const int pw = m_pattern.width(), ph = m_pattern.height();
    // Each side is the fewest whole patterns that reach 256 pixels: 48 gives 288, and 300 stays
    // 300. Whole repeats let neighbouring copies of the tile join without a seam.
    m_tile = QImage((256 + pw - 1) / pw * pw, (256 + ph - 1) / ph * ph, QImage::Format_RGB32);
    for (int y = 0; y < m_tile.height(); ++y) {
        uchar* line = m_tile.scanLine(y);
        for (int x = 0; x < m_tile.width(); x += pw)
            std::memcpy(line + 4 * x, m_pattern.constScanLine(y % ph), 4 * pw);
    }
}

void Canvas::fillRect(const QRect& r) {
    if (m_tile.isNull()) {
        m_painter.fillRect(r, brushColor);
        return;
    }
    const int pw = m_pattern.width(), ph = m_pattern.height();
    for (int y = r.top(), h = 0; y <= r.bottom(); y += h) {
        // The second remainder keeps the phase non-negative above the origin: with ph = 8, y = -3
        // starts at tile row 5. Pieces after the first start at row 0.
        const int ty = (y % ph + ph) % ph;
        h = std::min(m_tile.height() - ty, r.bottom() + 1 - y);
        for (int x = r.left(), w = 0; x <= r.right(); x += w) {
            const int tx = (x % pw + pw) % pw;
            w = std::min(m_tile.width() - tx, r.right() + 1 - x);
            m_painter.drawImage(QPoint(x, y), m_tile, QRect(tx, ty, w, h));
        }
    }
}

int Canvas::textWidth(const QString& text) const {
    return QFontMetrics(m_font).horizontalAdvance(text);
}

void Canvas::textRect(const QRect& clip, int x, int y, const QString& text) {
    m_painter.fillRect(clip, brushColor);
    m_painter.save();
    m_painter.setClipRect(clip, Qt::IntersectClip);
    const QFontMetrics fm(m_font);
    if (!m_rotated) {
        m_painter.setFont(m_font);
        m_painter.setPen(fontColor);
        m_painter.drawText(x, y + fm.ascent(), text);
    } else {
        // Drawn upright and turned a quarter counter-clockwise, pixel for pixel, so that
        // the rotated digits stay as crisp as the upright ones. A margin keeps glyphs
        // that overhang their advance.
        const int margin = 2, width = fm.horizontalAdvance(text);
        QImage upright(width + 2 * margin, fm.height(), QImage::Format_ARGB32_Premultiplied);
        upright.fill(Qt::transparent);
        {
            QPainter p(&upright);
            p.setFont(m_font);
            p.setPen(fontColor);
            p.drawText(margin, fm.ascent(), text);
        }
        // The turn puts the left margin at the bottom. With width 30 and y = 100 the image covers
        // rows 68 to 101, and the text's advance runs from row 99 up to 70.
        m_painter.drawImage(x, y - width - margin, upright.transformed(QTransform().rotate(-90)));
    }
    m_painter.restore();
}

} // namespace orv
