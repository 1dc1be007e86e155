#include "widgets/Canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <cstring>

TCanvas::TCanvas(QPainter& painter, int pixelsPerInch)
    : Painter(painter), PixelsPerInch(pixelsPerInch) {}

void TCanvas::SetFont(const QString& family, int points) {
    Font = QFont(family);
    Font.setPixelSize(int(std::lround(points * PixelsPerInch / 72.0)));
    Rotated = false;
}

void TCanvas::MakeRotatedFont() {
    Rotated = true;
}

void TCanvas::SetClip(const QRegion& region) {
    Painter.setClipRegion(region);
}

void TCanvas::MoveTo(int x, int y) {
    PenPos = QPoint(x, y);
}

void TCanvas::LineTo(int x, int y) {
    const QPoint from = PenPos;
    PenPos = QPoint(x, y);
    Q_ASSERT(from.x() == x || from.y() == y);
    int left = std::min(from.x(), x), right = std::max(from.x(), x);
    int top = std::min(from.y(), y), bottom = std::max(from.y(), y);
    if (PenWidth <= 1) {
        // The end point stays out, whichever way the line runs.
        if (from.y() == y) {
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
        Painter.fillRect(QRect(left, top, right - left + 1, bottom - top + 1), PenColor);
        return;
    }
    const int back = PenWidth / 2;
    Painter.fillRect(
        QRect(left - back, top - back, right - left + PenWidth, bottom - top + PenWidth), PenColor);
}

void TCanvas::SetBrushPattern(const QImage& pattern) {
    Pattern = pattern.convertToFormat(QImage::Format_RGB32);
    Tile = QImage();
    if (Pattern.isNull()) return;
    const int pw = Pattern.width(), ph = Pattern.height();
    Tile = QImage((256 + pw - 1) / pw * pw, (256 + ph - 1) / ph * ph, QImage::Format_RGB32);
    for (int y = 0; y < Tile.height(); ++y) {
        uchar* line = Tile.scanLine(y);
        for (int x = 0; x < Tile.width(); x += pw)
            std::memcpy(line + 4 * x, Pattern.constScanLine(y % ph), 4 * pw);
    }
}

void TCanvas::FillRect(const QRect& r) {
    if (Tile.isNull()) {
        Painter.fillRect(r, BrushColor);
        return;
    }
    const int pw = Pattern.width(), ph = Pattern.height();
    for (int y = r.top(), h = 0; y <= r.bottom(); y += h) {
        const int ty = (y % ph + ph) % ph;
        h = std::min(Tile.height() - ty, r.bottom() + 1 - y);
        for (int x = r.left(), w = 0; x <= r.right(); x += w) {
            const int tx = (x % pw + pw) % pw;
            w = std::min(Tile.width() - tx, r.right() + 1 - x);
            Painter.drawImage(QPoint(x, y), Tile, QRect(tx, ty, w, h));
        }
    }
}

int TCanvas::TextWidth(const QString& text) const {
    return QFontMetrics(Font).horizontalAdvance(text);
}

void TCanvas::TextRect(const QRect& clip, int x, int y, const QString& text) {
    Painter.fillRect(clip, BrushColor);
    Painter.save();
    Painter.setClipRect(clip, Qt::IntersectClip);
    const QFontMetrics fm(Font);
    if (!Rotated) {
        Painter.setFont(Font);
        Painter.setPen(FontColor);
        Painter.drawText(x, y + fm.ascent(), text);
    } else {
        // Drawn upright and turned a quarter counter-clockwise, pixel for pixel, so that
        // the rotated digits stay as crisp as the upright ones. A margin keeps glyphs
        // that overhang their advance.
        const int margin = 2, width = fm.horizontalAdvance(text);
        QImage upright(width + 2 * margin, fm.height(), QImage::Format_ARGB32_Premultiplied);
        upright.fill(Qt::transparent);
        {
            QPainter p(&upright);
            p.setFont(Font);
            p.setPen(FontColor);
            p.drawText(margin, fm.ascent(), text);
        }
        Painter.drawImage(x, y - width - margin, upright.transformed(QTransform().rotate(-90)));
    }
    Painter.restore();
}
