#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace orv {

struct PrinterMetrics;

// v with `decimals` fixed decimals, the integer part grouped by thousands, the locale's
// separators, ASCII digits and a leading '-' when the rounded text is not zero.
QString fixedText(double v, int decimals, const QLocale& locale);

// The offset boxes' and the print settings file's form: two decimals ("1,234.50").
inline QString offsetText(double v, const QLocale& locale) {
    return fixedText(v, 2, locale);
}

// Reads an offset typed in the locale's form: blanks, an optional sign, digits with at most
// one decimal separator, an optional exponent. Grouping, an empty text, anything else, or a
// value too large for a double gives nullopt.
std::optional<double> parseOffset(const QString& text, const QLocale& locale);

// "Paper size: 8.5 x 11.0 inches" or "Paper size: 216 x 279 mm".
QString paperSizeText(const PrinterMetrics& m, bool inches, const QLocale& locale);

} // namespace orv
