/*
 * Reads and rewrites INI settings while keeping what it does not understand. The bytes are split
 * into lines, each holding its raw text, its line break and what was recognised in it, so
 * comments, blank lines and odd spacing survive a save. Reads look a line up by section and key
 * and decode its value on demand, falling back to the caller's default. A write edits a copy of
 * the document, saves that whole through AtomicFile and only then adopts it, so memory and disk
 * change together.
 */
#include "settings/IniFile.h"

#include "core/Exception.h"
#include "core/Text.h"
#include "settings/AtomicFile.h"
#include "settings/ConfigPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <optional>

namespace orv {

namespace {

QString decode(const QByteArray& bytes) {
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

// One pair of matching quotes, single or double, is dropped from around a value: that is
// how a value keeps blanks at its ends.
QString unquoted(const QString& v) {
    // The size test keeps a lone quote from matching itself as both ends. Only the outer pair
    // goes: '""a""' gives '"a"', and '""' gives an empty value.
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
        // Hex digits spell the 32-bit pattern, so 0xFFFFFFFF reads as -1. The limit is tested
        // after each digit, before v can outgrow 64 bits; a ninth significant digit is refused.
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
    // An empty text or a bare sign has no digits and is no number. A sign before a hex number
    // fails below, at the x.
    if (i == s.size()) return std::nullopt;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < u'0' || s[i] > u'9') return std::nullopt;
        v = v * 10 + (s[i].unicode() - '0');
        // One past INT32_MAX is let through because the sign is applied later: -2147483648 is
        // valid, while the same digits without the minus are refused after the loop.
        if (v > int64_t(INT32_MAX) + 1) return std::nullopt;
    }
    v = negative ? -v : v;
    if (v > INT32_MAX) return std::nullopt;
    return int(v);
}

} // namespace

IniDocument::Line IniDocument::parseLine(const QByteArray& text, const QByteArray& lineBreak) {
    Line line;
    line.text = text;
    line.lineBreak = lineBreak;
    QString trimmed = decode(text).trimmed();
    // A line opened by '[' is never a key, so no value written can turn a key into a header.
    if (trimmed.startsWith(u'[')) {
        qsizetype close = trimmed.indexOf(u']');
        if (close > 0) {
            line.isHeader = true;
            line.name = trimmed.mid(1, close - 1).trimmed();
        }
    } else if (!trimmed.startsWith(u';')) {
        // The offset is taken in the raw bytes, not in the decoded text, because value() and
        // setValue() cut line.text there. In UTF-8 the byte '=' is never part of a longer
        // character. Only the first one separates: "a=b=c" is key a with value b=c.
        qsizetype eq = text.indexOf('=');
        QString key = eq < 0 ? QString() : decode(text.left(eq)).trimmed();
        if (!key.isEmpty()) {
            line.keyEnd = eq;
            line.name = key;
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
            // The first line break found becomes the one for added lines; existing lines keep
            // their own, even in a file that mixes both kinds.
            if (!newlineSeen) doc.m_newline = lineBreak;
            newlineSeen = true;
            start = end + 1;
        }
        doc.m_lines.push_back(parseLine(text, lineBreak));
    }
    return doc;
}

QByteArray IniDocument::serialize() const {
    QByteArray out;
    for (const Line& line : m_lines)
        out += line.text + line.lineBreak;
    return out;
}

// The first match wins when a key is repeated. A section may be split over several headers of the
// same name, and all of its parts are searched. Keys above the first header belong to no section
// and are not found.
qsizetype IniDocument::find(const QString& section, const QString& key) const {
    bool inSection = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        if (line.isHeader)
            inSection = sameText(line.name, section);
        else if (inSection && line.keyEnd >= 0 && sameText(line.name, key))
            return qsizetype(i);
    }
    return -1;
}

// `*value` is left untouched when the key is missing.
bool IniDocument::value(const QString& section, const QString& key, QString* value) const {
    qsizetype i = find(section.trimmed(), key.trimmed());
    if (i < 0) return false;
    const Line& line = m_lines[i];
    *value = unquoted(decode(line.text.mid(line.keyEnd + 1)).trimmed());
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
        Line& line = m_lines[i];
        // Everything up to and including '=' stays as it was, and keyEnd remains right for the new
        // text. The value is stored as given: blanks at its ends read back only if the caller put
        // quotes around it.
        line.text = line.text.left(line.keyEnd + 1) + value.toUtf8();
        return true;
    }

    // After the last key of the first such section, or after its header when it has none.
    qsizetype at = -1;
    bool inSection = false;
    for (size_t j = 0; j < m_lines.size(); ++j) {
        const Line& line = m_lines[j];
        if (line.isHeader) {
            if (inSection) break;
            inSection = sameText(line.name, s);
        }
        // Blank lines and comments do not move the place, so a new key joins the others rather
        // than the gap before the next header. With "[a]", "x=1", "", "[b]", `at` ends as 1 and
        // the key is inserted at 2.
        if (inSection && (line.isHeader || line.keyEnd >= 0)) at = qsizetype(j);
    }
    auto addLine = [this](qsizetype pos, const QByteArray& text) {
        // A last line without a line break gets one first, or the added text would run on from it.
        if (pos > 0 && m_lines[pos - 1].lineBreak.isEmpty()) m_lines[pos - 1].lineBreak = m_newline;
        m_lines.insert(m_lines.begin() + pos, parseLine(text, m_newline));
    };
    if (at < 0) {
        at = qsizetype(m_lines.size());
        addLine(at, '[' + s.toUtf8() + ']');
    }
    addLine(at + 1, k.toUtf8() + '=' + value.toUtf8());
    return true;
}

IniFile::IniFile(QString path) : m_path(std::move(path)) {
    QFileInfo info(m_path);
    if (!info.exists()) return;
    QFile file(m_path);
    // Only a regular file read whole may later be replaced.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        m_writable = false;
        return;
    }
    // One byte over the limit is asked for, to tell a file that is too large from one that just
    // fits. Either failure here leaves the document empty: reads give their defaults, and
    // writeString throws instead of replacing contents that were never loaded.
    QByteArray bytes = file.read(maxSize + 1);
    if (bytes.size() > maxSize || file.error() != QFile::NoError) {
        m_writable = false;
        return;
    }
    m_document = IniDocument::parse(bytes);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    QString v;
    return m_document.value(section, key, &v) ? v : def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    QString v;
    if (!m_document.value(section, key, &v)) return def;
    // A value that is not a whole number in range, such as "12px" or nothing at all, counts as
    // missing.
    return parseInteger(v).value_or(def);
}

// Any number but 0 is true. Words such as "true" are not numbers, so they give the default.
bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    Exception failure(
        QCoreApplication::translate("orv::Settings", "Unable to write to %1").arg(m_path));
    // Working on a copy means that a refused name or a failed save leaves m_document as it was.
    IniDocument next = m_document;
    if (!m_writable || !next.setValue(section, key, value)) throw failure;
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()) ||
        !AtomicFile::save(m_path, next.serialize()))
        throw failure;
    m_document = std::move(next);
}

QString printSettingsPath() {
    return configFilePath(QStringLiteral("orv.ini"));
}

} // namespace orv
