#pragma once

#include "print/Printer.h"

#include <QLocale>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace orv {

class IniFile;

// Left and top inclusive, right and bottom exclusive.
struct IntRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const IntRect&) const = default;
};

// The placement the preview dialog holds. The offsets are always inches from the paper's
// edges, whatever unit the boxes show.
struct PrintSettings {
    bool inches = true;
    double offsetX = 0, offsetY = 0;
    bool centerHorz = true, centerVert = true;
};

// What a typed value is divided by to give inches.
inline double unitDivisor(bool inches) {
    return inches ? 1.0 : 25.4;
}

// The image's rectangle in device pixels from the paper's top-left corner; s is device
// pixels per printer dot and pageW x pageH the paper in device pixels. First reads the two
// offset texts (an invalid text keeps the offset it had) and clamps the offsets to the
// printable area, storing the result in `settings`.
IntRect imageRectOnPage(PrintSettings& settings, const PrinterMetrics& m, double ppi, QSize image,
                        double s, int pageW, int pageH, const QString& xText, const QString& yText,
                        const QLocale& locale);

// Preview pixels per printer dot: the page fits the paint box with 4 pixels free each side.
double fitScale(int paintW, int paintH, const PrinterMetrics& m);
QSize pageBitmapSize(const PrinterMetrics& m, double scale);
// The printable area on the page bitmap.
IntRect printableOutline(const PrinterMetrics& m, double scale);
// Where the page bitmap sits in the paint box: centred.
QPoint pagePosition(int paintW, int paintH, QSize page);

// Window bounds moved and shrunk as little as needed to lie within `area`, but never below
// `minimum`: in an area too small for that, the top-left corner stays in the area.
QRect fitBounds(int left, int top, int width, int height, const QRect& area, QSize minimum);

// The offset boxes' texts for the stored inch values in the unit shown.
struct OffsetTexts {
    QString y; // the Top box, filled first
    QString x; // the Left box
};
OffsetTexts unitSwitchTexts(double offsetX, double offsetY, bool inches, const QLocale& locale);

// The print settings file's "Print" section as the preview dialog loads and saves it.
struct PrintSettingsFile {
    static constexpr int designWidth = 492, designHeight = 375;

    PrintSettings settings;
    OffsetTexts texts;     // the boxes' texts once loaded, in the unit shown
    int left = 0, top = 0; // the dialog's bounds, screen pixels
    int width = designWidth, height = designHeight;

    // Never fails: absent or unreadable values give their defaults (the window centred on
    // `screen`, the primary screen's geometry); a stored offset that does not parse sets
    // both offsets to 0.
    static PrintSettingsFile load(const IniFile& ini, const QRect& screen, const QLocale& locale,
                                  QSize design = {designWidth, designHeight});
    // Writes Settings and the bounds (not Texts). Throws at the first key that cannot be
    // written; the keys after it are not written.
    void save(IniFile& ini, const QLocale& locale) const;
};

} // namespace orv
