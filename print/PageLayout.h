#pragma once

#include "print/Printer.h"

#include <QLocale>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class TIniFile;

// Left and top inclusive, right and bottom exclusive.
struct IntRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int width() const { return Right - Left; }
    int height() const { return Bottom - Top; }
    bool operator==(const IntRect&) const = default;
};

// The placement the preview dialog holds. The offsets are always inches from the paper's
// edges, whatever unit the boxes show.
struct PrintSettings {
    bool Inches = true;
    double OffsetX = 0, OffsetY = 0;
    bool CenterHorz = true, CenterVert = true;
};

// What a typed value is divided by to give inches.
inline double UnitDivisor(bool inches) {
    return inches ? 1.0 : 25.4;
}

// The image's rectangle in device pixels from the paper's top-left corner; s is device
// pixels per printer dot and pageW x pageH the paper in device pixels. First reads the two
// offset texts (an invalid text keeps the offset it had) and clamps the offsets to the
// printable area, storing the result in `settings`.
IntRect ImageRectOnPage(PrintSettings& settings, const PrinterMetrics& m, double ppi, QSize image,
                        double s, int pageW, int pageH, const QString& xText, const QString& yText,
                        const QLocale& locale);

// Preview pixels per printer dot: the page fits the paint box with 4 pixels free each side.
double FitScale(int paintW, int paintH, const PrinterMetrics& m);
QSize PageBitmapSize(const PrinterMetrics& m, double scale);
// The printable area on the page bitmap.
IntRect PrintableOutline(const PrinterMetrics& m, double scale);
// Where the page bitmap sits in the paint box: centred.
QPoint PagePosition(int paintW, int paintH, QSize page);

// Window bounds moved and shrunk as little as needed to lie within `area`, but never below
// `minimum`: in an area too small for that, the top-left corner stays in the area.
QRect FitBounds(int left, int top, int width, int height, const QRect& area, QSize minimum);

// The offset boxes' texts for the stored inch values in the unit shown.
struct OffsetTexts {
    QString Y; // the Top box, filled first
    QString X; // the Left box
};
OffsetTexts UnitSwitchTexts(double offsetX, double offsetY, bool inches, const QLocale& locale);

// The print settings file's "Print" section as the preview dialog loads and saves it.
struct PrintSettingsFile {
    static constexpr int DesignWidth = 492, DesignHeight = 375;

    PrintSettings Settings;
    OffsetTexts Texts;     // the boxes' texts once loaded, in the unit shown
    int Left = 0, Top = 0; // the dialog's bounds, screen pixels
    int Width = DesignWidth, Height = DesignHeight;

    // Never fails: absent or unreadable values give their defaults (the window centred on
    // `screen`, the primary screen's geometry); a stored offset that does not parse sets
    // both offsets to 0.
    static PrintSettingsFile Load(const TIniFile& ini, const QRect& screen, const QLocale& locale,
                                  QSize design = {DesignWidth, DesignHeight});
    // Writes Settings and the bounds (not Texts). Throws at the first key that cannot be
    // written; the keys after it are not written.
    void Save(TIniFile& ini, const QLocale& locale) const;
};
