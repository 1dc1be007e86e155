#include "print/NumberForms.h"

#include "core/Numbers.h"
#include "print/Printer.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace orv {

QString fixedText(double v, int decimals, const QLocale& locale) {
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
    QStringView text;
    qsizetype pos = 0;

    bool atEnd() const { return pos >= text.size(); }
    bool take(QStringView piece) {
        if (piece.isEmpty() || !text.mid(pos).startsWith(piece)) return false;
        pos += piece.size();
        return true;
    }
    void skipBlanks() {
        while (!atEnd() && (text[pos] == u' ' || text[pos] == u'\t'))
            ++pos;
    }
    // Appends the digits found to `out`; returns how many there were.
    qsizetype digits(QString& out) {
        qsizetype start = pos;
        while (!atEnd() && text[pos] >= u'0' && text[pos] <= u'9')
            out += text[pos++];
        return pos - start;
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

std::optional<double> parseOffset(const QString& text, const QLocale& locale) {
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

QString paperSizeText(const PrinterMetrics& m, bool inches, const QLocale& locale) {
    double w = double(m.pw) / m.lpx;
    double h = double(m.ph) / m.lpy;
    if (inches)
        return QCoreApplication::translate("orv::PrintPreview", "Paper size: %1 x %2 inches")
            .arg(fixedText(w, 1, locale), fixedText(h, 1, locale));
    return QCoreApplication::translate("orv::PrintPreview", "Paper size: %1 x %2 mm")
        .arg(rnd(w * 25.4))
        .arg(rnd(h * 25.4));
}

} // namespace orv
