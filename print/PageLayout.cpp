/*
 * Places the image and the page, in printer dots or on a scaled page picture, and loads and saves
 * the print settings. Offsets are held in inches whatever unit is shown; unitDivisor converts them
 * where texts are read or made. imageRectOnPage also changes the settings it is given: it takes in
 * the typed offsets and clamps them before it computes the rectangle.
 */
#include "print/PageLayout.h"

#include "core/Numbers.h"
#include "print/NumberForms.h"
#include "settings/IniFile.h"

#include <algorithm>

namespace orv {

namespace {

const QString section = QStringLiteral("Print");

// One axis: po, res and lp are the paper-to-printable offset, the printable size and the
// resolution; size is the image's extent in screen pixels.
void readAndClamp(double& offset, const QString& text, const QLocale& locale, double divisor,
                  int po, int res, int lp, int size, double ppi) {
    // Text that parseOffset refuses leaves the earlier offset, which is still clamped. With po
    // 150, res 4800 and lp 600 the range is 0.25 to 8.25 inches; 288 pixels at 96 ppi are 3
    // inches, so an offset of 6 becomes 5.25.
    if (std::optional<double> typed = parseOffset(text, locale)) offset = *typed / divisor;
    double lo = double(po) / lp;
    double hi = (double(po) + res) / lp;
    double extent = size / ppi;
    if (lo > offset)
        offset = lo;
    else if (!(hi >= offset + extent))
        offset = hi - extent;
}

} // namespace

IntRect imageRectOnPage(PrintSettings& settings, const PrinterMetrics& m, double ppi, QSize image,
                        double s, int pageW, int pageH, const QString& xText, const QString& yText,
                        const QLocale& locale) {
    double d = unitDivisor(settings.inches);
    readAndClamp(settings.offsetX, xText, locale, d, m.pox, m.hr, m.lpx, image.width(), ppi);
    readAndClamp(settings.offsetY, yText, locale, d, m.poy, m.vr, m.lpy, image.height(), ppi);

    // s scales size and offset alike, so s 1 gives printer dots. At s 0.1 and 600 dots per inch,
    // 480 pixels at 96 ppi give w 300, and an offset of 2 inches gives left 120. A centred axis
    // leaves its offset out.
    int w = rnd(((image.width() / ppi) * s) * m.lpx);
    int h = rnd(((image.height() / ppi) * s) * m.lpy);
    int left = settings.centerHorz ? half(pageW - w) : rnd((settings.offsetX * s) * m.lpx);
    int top = settings.centerVert ? half(pageH - h) : rnd((settings.offsetY * s) * m.lpy);
    return {left, top, left + w, top + h};
}

double fitScale(int paintW, int paintH, const PrinterMetrics& m) {
    // The 8 pixels leave a margin, and the smaller ratio lets both sides fit: 408 x 308 pixels for
    // 5100 x 6600 dots gives 300 / 6600, a page of 232 x 300.
    double byWidth = double(paintW - 8) / m.pw;
    double byHeight = double(paintH - 8) / m.ph;
    return byWidth < byHeight ? byWidth : byHeight;
}

QSize pageBitmapSize(const PrinterMetrics& m, double scale) {
    return {rnd(m.pw * scale), rnd(m.ph * scale)};
}

IntRect printableOutline(const PrinterMetrics& m, double scale) {
    return {rnd(m.pox * scale), rnd(m.poy * scale), rnd((double(m.pox) + m.hr) * scale),
            rnd((double(m.poy) + m.vr) * scale)};
}

QPoint pagePosition(int paintW, int paintH, QSize page) {
    return {half(paintW - page.width()), half(paintH - page.height())};
}

QRect fitBounds(int left, int top, int width, int height, const QRect& area, QSize minimum) {
    const int w = std::max(minimum.width(), std::min(width, area.width()));
    const int h = std::max(minimum.height(), std::min(height, area.height()));
    // The position depends on the final size: 300 wide at left 900 in an area from 0 to 1000 moves
    // to 700. A minimum larger than the area wins, and the window then starts at the area's left
    // or top edge.
    const int x = std::max(area.left(), std::min(left, area.left() + area.width() - w));
    const int y = std::max(area.top(), std::min(top, area.top() + area.height() - h));
    return {x, y, w, h};
}

OffsetTexts unitSwitchTexts(double offsetX, double offsetY, bool inches, const QLocale& locale) {
    double k = unitDivisor(inches);
    return {offsetText(offsetY * k, locale), offsetText(offsetX * k, locale)};
}

PrintSettingsFile PrintSettingsFile::load(const IniFile& ini, const QRect& screen,
                                          const QLocale& locale, QSize design) {
    PrintSettingsFile f;
    PrintSettings& p = f.settings;
    p.inches = ini.readBool(section, "Inches", true);
    f.texts.x = ini.readString(section, "XOffset", "0");
    f.texts.y = ini.readString(section, "YOffset", "0");
    // The position defaults centre the dialog at its design size, as it is before Width
    // and Height are applied.
    f.left = ini.readInteger(section, "Left", screen.x() + half(screen.width() - design.width()));
    f.top = ini.readInteger(section, "Top", screen.y() + half(screen.height() - design.height()));
    f.width = ini.readInteger(section, "Width", design.width());
    f.height = ini.readInteger(section, "Height", design.height());
    p.centerVert = ini.readBool(section, "CenterVert", true);
    p.centerHorz = ini.readBool(section, "CenterHorz", true);

    // The file holds inches whatever the unit; one bad offset discards both.
    std::optional<double> x = parseOffset(f.texts.x, locale);
    std::optional<double> y = parseOffset(f.texts.y, locale);
    p.offsetX = x && y ? *x : 0.0;
    p.offsetY = x && y ? *y : 0.0;
    // In inches the stored texts go on as they are, even one that parseOffset refused; otherwise
    // both are made again from the parsed offsets.
    if (!p.inches) f.texts = unitSwitchTexts(p.offsetX, p.offsetY, false, locale);
    return f;
}

void PrintSettingsFile::save(IniFile& ini, const QLocale& locale) const {
    auto flag = [](bool b) { return QString(b ? "1" : "0"); };
    ini.writeString(section, "Inches", flag(settings.inches));
    // Written from the offsets, not from texts, with two decimals: 5.256 is stored as 5.26. The
    // separator is the locale's, so load needs the same locale.
    ini.writeString(section, "XOffset", offsetText(settings.offsetX, locale));
    ini.writeString(section, "YOffset", offsetText(settings.offsetY, locale));
    ini.writeString(section, "Left", QString::number(left));
    ini.writeString(section, "Top", QString::number(top));
    ini.writeString(section, "Width", QString::number(width));
    ini.writeString(section, "Height", QString::number(height));
    ini.writeString(section, "CenterVert", flag(settings.centerVert));
    ini.writeString(section, "CenterHorz", flag(settings.centerHorz));
}

} // namespace orv
