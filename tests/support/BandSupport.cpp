/*
 * Paints the frame's band off-screen with the program's own paintBand and counts the screen pixels
 * that differ from it. Colours come from the running application's palette, so the expected
 * picture follows the theme in use.
 */
#include "tests/support/BandSupport.h"

#include "desktop/Screen.h"
#include "frame/Rulers.h"
#include "widgets/Canvas.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

namespace orv {

namespace {
const int bandWidth = 12, border = 4;

// The stud as the frame makes it, in this palette's colours.
QImage stud(const QPalette& pal) {
    // A 4 x 4 pattern repeated to fill the 8 x 8 tile: pixel (5, 2) takes row 2, column 1, an F,
    // the button colour.
    const char* rows[] = {"FHHF", "HFFS", "HFFS", "FSSF"};
    QImage stud(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const char c = rows[y % 4][x % 4];
            stud.setPixelColor(x, y,
                               pal.color(c == 'H'   ? QPalette::Light
                                         : c == 'S' ? QPalette::Dark
                                                    : QPalette::Button));
        }
    return stud;
}
} // namespace

QImage expectedBand(QRect window, bool rulers) {
    const QPalette pal = qGuiApp->palette();
    // The sizing border is taken off each side: a window 208 wide at x = 96 gives a frame 200 wide
    // at x = 100.
    const RulerFrame f{window.width() - 2 * border, window.height() - 2 * border, bandWidth,
                       window.x() + border, window.y() + border};
    QImage image(f.w, f.h, QImage::Format_RGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    Canvas canvas(p, screenPixelsPerInch());
    paintBand(canvas, f, rulers, bandColours(pal), stud(pal));
    return image;
}

int bandDifference(const QImage& screen, QRect window, bool rulers) {
    const QImage band = expectedBand(window, rulers);
    const QPoint client = window.topLeft() + QPoint(border, border);
    int differ = 0;
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x) {
            // The hole is left out: at a width of 200, columns 0 to 11 and 188 to 199 count on all
            // rows.
            const bool inBand = x < bandWidth || y < bandWidth || x >= band.width() - bandWidth ||
                                y >= band.height() - bandWidth;
            const QPoint p = client + QPoint(x, y);
            // The mask drops the alpha byte, so colours alone are compared.
            if (inBand && screen.rect().contains(p) &&
                (screen.pixel(p) & 0xffffff) != (band.pixel(x, y) & 0xffffff))
                ++differ;
        }
    return differ;
}

} // namespace orv
