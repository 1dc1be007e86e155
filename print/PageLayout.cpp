#include "print/PageLayout.h"

#include "core/Numbers.h"
#include "print/NumberForms.h"
#include "settings/IniFile.h"

#include <algorithm>

namespace {

const QString Section = QStringLiteral("Print");

// One axis: po, res and lp are the paper-to-printable offset, the printable size and the
// resolution; size is the image's extent in screen pixels.
void readAndClamp(double& offset, const QString& text, const QLocale& locale, double divisor,
                  int po, int res, int lp, int size, double ppi) {
    if (std::optional<double> typed = ParseOffset(text, locale)) offset = *typed / divisor;
    double lo = double(po) / lp;
    double hi = (double(po) + res) / lp;
    double extent = size / ppi;
    if (lo > offset)
        offset = lo;
    else if (!(hi >= offset + extent))
        offset = hi - extent;
}

} // namespace

IntRect ImageRectOnPage(PrintSettings& settings, const PrinterMetrics& m, double ppi, QSize image,
                        double s, int pageW, int pageH, const QString& xText, const QString& yText,
                        const QLocale& locale) {
    double d = UnitDivisor(settings.Inches);
    readAndClamp(settings.OffsetX, xText, locale, d, m.POX, m.HR, m.LPX, image.width(), ppi);
    readAndClamp(settings.OffsetY, yText, locale, d, m.POY, m.VR, m.LPY, image.height(), ppi);

    int w = rnd(((image.width() / ppi) * s) * m.LPX);
    int h = rnd(((image.height() / ppi) * s) * m.LPY);
    int left = settings.CenterHorz ? half(pageW - w) : rnd((settings.OffsetX * s) * m.LPX);
    int top = settings.CenterVert ? half(pageH - h) : rnd((settings.OffsetY * s) * m.LPY);
    return {left, top, left + w, top + h};
}

double FitScale(int paintW, int paintH, const PrinterMetrics& m) {
    double byWidth = double(paintW - 8) / m.PW;
    double byHeight = double(paintH - 8) / m.PH;
    return byWidth < byHeight ? byWidth : byHeight;
}

QSize PageBitmapSize(const PrinterMetrics& m, double scale) {
    return {rnd(m.PW * scale), rnd(m.PH * scale)};
}

IntRect PrintableOutline(const PrinterMetrics& m, double scale) {
    return {rnd(m.POX * scale), rnd(m.POY * scale), rnd((double(m.POX) + m.HR) * scale),
            rnd((double(m.POY) + m.VR) * scale)};
}

QPoint PagePosition(int paintW, int paintH, QSize page) {
    return {half(paintW - page.width()), half(paintH - page.height())};
}

QRect FitBounds(int left, int top, int width, int height, const QRect& area, QSize minimum) {
    const int w = std::max(minimum.width(), std::min(width, area.width()));
    const int h = std::max(minimum.height(), std::min(height, area.height()));
    const int x = std::max(area.left(), std::min(left, area.left() + area.width() - w));
    const int y = std::max(area.top(), std::min(top, area.top() + area.height() - h));
    return {x, y, w, h};
}

OffsetTexts UnitSwitchTexts(double offsetX, double offsetY, bool inches, const QLocale& locale) {
    double k = UnitDivisor(inches);
    return {OffsetText(offsetY * k, locale), OffsetText(offsetX * k, locale)};
}

PrintSettingsFile PrintSettingsFile::Load(const TIniFile& ini, const QRect& screen,
                                          const QLocale& locale, QSize design) {
    PrintSettingsFile f;
    PrintSettings& p = f.Settings;
    p.Inches = ini.ReadBool(Section, "Inches", true);
    f.Texts.X = ini.ReadString(Section, "XOffset", "0");
    f.Texts.Y = ini.ReadString(Section, "YOffset", "0");
    // The position defaults centre the dialog at its design size, as it is before Width
    // and Height are applied.
    f.Left = ini.ReadInteger(Section, "Left", screen.x() + half(screen.width() - design.width()));
    f.Top = ini.ReadInteger(Section, "Top", screen.y() + half(screen.height() - design.height()));
    f.Width = ini.ReadInteger(Section, "Width", design.width());
    f.Height = ini.ReadInteger(Section, "Height", design.height());
    p.CenterVert = ini.ReadBool(Section, "CenterVert", true);
    p.CenterHorz = ini.ReadBool(Section, "CenterHorz", true);

    // The file holds inches whatever the unit; one bad offset discards both.
    std::optional<double> x = ParseOffset(f.Texts.X, locale);
    std::optional<double> y = ParseOffset(f.Texts.Y, locale);
    p.OffsetX = x && y ? *x : 0.0;
    p.OffsetY = x && y ? *y : 0.0;
    if (!p.Inches) f.Texts = UnitSwitchTexts(p.OffsetX, p.OffsetY, false, locale);
    return f;
}

void PrintSettingsFile::Save(TIniFile& ini, const QLocale& locale) const {
    auto flag = [](bool b) { return QString(b ? "1" : "0"); };
    ini.WriteString(Section, "Inches", flag(Settings.Inches));
    ini.WriteString(Section, "XOffset", OffsetText(Settings.OffsetX, locale));
    ini.WriteString(Section, "YOffset", OffsetText(Settings.OffsetY, locale));
    ini.WriteString(Section, "Left", QString::number(Left));
    ini.WriteString(Section, "Top", QString::number(Top));
    ini.WriteString(Section, "Width", QString::number(Width));
    ini.WriteString(Section, "Height", QString::number(Height));
    ini.WriteString(Section, "CenterVert", flag(Settings.CenterVert));
    ini.WriteString(Section, "CenterHorz", flag(Settings.CenterHorz));
}
