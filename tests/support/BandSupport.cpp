#include "tests/support/BandSupport.h"

#include "desktop/Screen.h"
#include "frame/Rulers.h"
#include "widgets/Canvas.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

namespace {
const int Band = 12, Border = 4;

// The stud as the frame makes it, in this palette's colours.
QImage Stud(const QPalette& pal) {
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

QImage ExpectedBand(QRect window, bool rulers) {
    const QPalette pal = qGuiApp->palette();
    const RulerFrame f{window.width() - 2 * Border, window.height() - 2 * Border, Band,
                       window.x() + Border, window.y() + Border};
    QImage image(f.W, f.H, QImage::Format_RGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    TCanvas canvas(p, platform::ScreenPixelsPerInch());
    PaintBand(canvas, f, rulers,
              {pal.color(QPalette::Button), pal.color(QPalette::Dark), pal.color(QPalette::Light)},
              Stud(pal));
    return image;
}

int BandDifference(const QImage& screen, QRect window, bool rulers) {
    const QImage band = ExpectedBand(window, rulers);
    const QPoint client = window.topLeft() + QPoint(Border, Border);
    int differ = 0;
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x) {
            const bool inBand =
                x < Band || y < Band || x >= band.width() - Band || y >= band.height() - Band;
            const QPoint p = client + QPoint(x, y);
            if (inBand && screen.rect().contains(p) &&
                (screen.pixel(p) & 0xffffff) != (band.pixel(x, y) & 0xffffff))
                ++differ;
        }
    return differ;
}
