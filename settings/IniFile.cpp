#include "settings/IniFile.h"

#include "core/Exception.h"
#include "core/Text.h"
#include "settings/AtomicFile.h"
#include "settings/ConfigPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <optional>

namespace {

QString decode(const QByteArray& bytes) {
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

// One pair of matching quotes, single or double, is dropped from around a value: that is
// how a value keeps blanks at its ends.
QString unquoted(const QString& v) {
    const bool quoted =
        v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front();
    return quoted ? v.mid(1, v.size() - 2) : v;
}

int hexDigit(QChar c) {
    if (c >= u'0' && c <= u'9') return c.unicode() - '0';
    if (c >= u'a' && c <= u'f') return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - 'A' + 10;
    return -1;
}

// The whole text must be the number; a prefix of digits is not enough.
std::optional<int> parseInteger(const QString& s) {
    if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
        uint64_t v = 0;
        for (qsizetype i = 2; i < s.size(); ++i) {
            int d = hexDigit(s[i]);
            if (d < 0) return std::nullopt;
            v = v * 16 + d;
            if (v > UINT32_MAX) return std::nullopt;
        }
        return int(int32_t(uint32_t(v)));
    }
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    if (i == s.size()) return std::nullopt;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < u'0' || s[i] > u'9') return std::nullopt;
        v = v * 10 + (s[i].unicode() - '0');
        if (v > int64_t(INT32_MAX) + 1) return std::nullopt;
    }
    v = negative ? -v : v;
    if (v > INT32_MAX) return std::nullopt;
    return int(v);
}

} // namespace

IniDocument::Line IniDocument::parseLine(const QByteArray& text, const QByteArray& lineBreak) {
    Line line;
    line.Text = text;
    line.Break = lineBreak;
    QString trimmed = decode(text).trimmed();
    // A line opened by '[' is never a key, so no value written can turn a key into a header.
    if (trimmed.startsWith(u'[')) {
        qsizetype close = trimmed.indexOf(u']');
        if (close > 0) {
            line.IsHeader = true;
            line.Name = trimmed.mid(1, close - 1).trimmed();
        }
    } else if (!trimmed.startsWith(u';')) {
        qsizetype eq = text.indexOf('=');
        QString key = eq < 0 ? QString() : decode(text.left(eq)).trimmed();
        if (!key.isEmpty()) {
            line.KeyEnd = eq;
            line.Name = key;
        }
    }
    return line;
}

IniDocument IniDocument::parse(const QByteArray& bytes) {
    IniDocument doc;
    bool newlineSeen = false;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        QByteArray text, lineBreak;
        if (end < 0) {
            text = bytes.mid(start);
            start = bytes.size();
        } else {
            text = bytes.mid(start, end - start);
            lineBreak = "\n";
            if (text.endsWith('\r')) {
                text.chop(1);
                lineBreak = "\r\n";
            }
            if (!newlineSeen) doc.Newline = lineBreak;
            newlineSeen = true;
            start = end + 1;
        }
        doc.Lines.push_back(parseLine(text, lineBreak));
    }
    return doc;
}

QByteArray IniDocument::serialize() const {
    QByteArray out;
    for (const Line& line : Lines)
        out += line.Text + line.Break;
    return out;
}

qsizetype IniDocument::find(const QString& section, const QString& key) const {
    bool inSection = false;
    for (size_t i = 0; i < Lines.size(); ++i) {
        const Line& line = Lines[i];
        if (line.IsHeader)
            inSection = SameText(line.Name, section);
        else if (inSection && line.KeyEnd >= 0 && SameText(line.Name, key))
            return qsizetype(i);
    }
    return -1;
}

bool IniDocument::value(const QString& section, const QString& key, QString* value) const {
    qsizetype i = find(section.trimmed(), key.trimmed());
    if (i < 0) return false;
    const Line& line = Lines[i];
    *value = unquoted(decode(line.Text.mid(line.KeyEnd + 1)).trimmed());
    return true;
}

bool IniDocument::setValue(const QString& section, const QString& key, const QString& value) {
    // Names are trimmed as reading trims them; anything that would read back as another
    // line, section or key is refused.
    QString s = section.trimmed(), k = key.trimmed();
    auto breaks = [](const QString& t) { return t.contains(u'\n') || t.contains(u'\r'); };
    if (s.isEmpty() || k.isEmpty() || breaks(s) || breaks(k) || breaks(value) || s.contains(u']') ||
        k.contains(u'=') || k.startsWith(u';') || k.startsWith(u'['))
        return false;

    qsizetype i = find(s, k);
    if (i >= 0) {
        Line& line = Lines[i];
        line.Text = line.Text.left(line.KeyEnd + 1) + value.toUtf8();
        return true;
    }

    // After the last key of the first such section, or after its header when it has none.
    qsizetype at = -1;
    bool inSection = false;
    for (size_t j = 0; j < Lines.size(); ++j) {
        const Line& line = Lines[j];
        if (line.IsHeader) {
            if (inSection) break;
            inSection = SameText(line.Name, s);
        }
        if (inSection && (line.IsHeader || line.KeyEnd >= 0)) at = qsizetype(j);
    }
    auto addLine = [this](qsizetype pos, const QByteArray& text) {
        if (pos > 0 && Lines[pos - 1].Break.isEmpty()) Lines[pos - 1].Break = Newline;
        Lines.insert(Lines.begin() + pos, parseLine(text, Newline));
    };
    if (at < 0) {
        at = qsizetype(Lines.size());
        addLine(at, '[' + s.toUtf8() + ']');
    }
    addLine(at + 1, k.toUtf8() + '=' + value.toUtf8());
    return true;
}

TIniFile::TIniFile(QString path) : Path(std::move(path)) {
    QFileInfo info(Path);
    if (!info.exists()) return;
    QFile file(Path);
    // Only a regular file read whole may later be replaced.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        Writable = false;
        return;
    }
    QByteArray bytes = file.read(MaxSize + 1);
    if (bytes.size() > MaxSize || file.error() != QFile::NoError) {
        Writable = false;
        return;
    }
    Document = IniDocument::parse(bytes);
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    QString v;
    return Document.value(section, key, &v) ? v : def;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    QString v;
    if (!Document.value(section, key, &v)) return def;
    return parseInteger(v).value_or(def);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    Exception failure(QStringLiteral("Unable to write to %1").arg(Path));
    IniDocument next = Document;
    if (!Writable || !next.setValue(section, key, value)) throw failure;
    if (!QDir().mkpath(QFileInfo(Path).absolutePath()) ||
        !platform::AtomicFile::save(Path, next.serialize()))
        throw failure;
    Document = std::move(next);
}

QString PrintSettingsPath() {
    return platform::ConfigFilePath(QStringLiteral("orv.ini"));
}
