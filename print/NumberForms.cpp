#include "print/NumberForms.h"

#include "core/Numbers.h"
#include "print/Printer.h"

#include <algorithm>
#include <cmath>

QString FixedText(double v, int decimals, const QLocale& locale) {
    QString digits = QString::number(std::fabs(v), 'f', decimals);
    qsizetype point = digits.indexOf(u'.');
    QString whole = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);

    QString text;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) text += locale.groupSeparator();
        text += whole[i];
    }
    if (!fraction.isEmpty()) text += locale.decimalPoint() + fraction;

    bool zero = std::all_of(digits.begin(), digits.end(),
                            [](QChar ch) { return ch == u'0' || ch == u'.'; });
    if (std::signbit(v) && !zero) text.prepend(u'-');
    return text;
}

namespace {

// A cursor over the text that matches the pieces of the offset form.
struct Scanner {
    QStringView Text;
    qsizetype Pos = 0;

    bool atEnd() const { return Pos >= Text.size(); }
    bool take(QStringView piece) {
        if (piece.isEmpty() || !Text.mid(Pos).startsWith(piece)) return false;
        Pos += piece.size();
        return true;
    }
    void skipBlanks() {
        while (!atEnd() && (Text[Pos] == u' ' || Text[Pos] == u'\t'))
            ++Pos;
    }
    // Appends the digits found to `out`; returns how many there were.
    qsizetype digits(QString& out) {
        qsizetype start = Pos;
        while (!atEnd() && Text[Pos] >= u'0' && Text[Pos] <= u'9')
            out += Text[Pos++];
        return Pos - start;
    }
    // An optional sign, written to `out` in C form.
    void sign(QString& out, const QLocale& locale) {
        if (take(u"-") || take(locale.negativeSign()))
            out += u'-';
        else if (!take(u"+"))
            take(locale.positiveSign());
    }
};

} // namespace

std::optional<double> ParseOffset(const QString& text, const QLocale& locale) {
    Scanner in{text};
    QString c; // the same number in the C locale's form
    in.skipBlanks();
    in.sign(c, locale);
    qsizetype count = in.digits(c);
    if (in.take(locale.decimalPoint())) {
        c += u'.';
        count += in.digits(c);
    }
    if (count == 0) return std::nullopt;
    if (in.take(u"e") || in.take(u"E")) {
        c += u'e';
        in.sign(c, locale);
        if (in.digits(c) == 0) return std::nullopt;
    }
    in.skipBlanks();
    if (!in.atEnd()) return std::nullopt;

    // The text is well formed, so the only failures left are overflow (infinite, refused)
    // and underflow (zero, kept).
    double value = QLocale::c().toDouble(c);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

QString PaperSizeText(const PrinterMetrics& m, bool inches, const QLocale& locale) {
    double w = double(m.PW) / m.LPX;
    double h = double(m.PH) / m.LPY;
    if (inches)
        return QStringLiteral("Paper size: %1 x %2 inches")
            .arg(FixedText(w, 1, locale), FixedText(h, 1, locale));
    return QStringLiteral("Paper size: %1 x %2 mm").arg(rnd(w * 25.4)).arg(rnd(h * 25.4));
}
