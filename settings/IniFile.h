#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace orv {

// An INI text read with the profile functions' rules. Parsing never fails: every line,
// readable or not, is kept byte for byte and comes back unchanged from serialize().
class IniDocument {
public:
    static IniDocument parse(const QByteArray& bytes);
    QByteArray serialize() const;

    // Section and key names compare without regard to case; values come back trimmed and
    // without one pair of surrounding quotes.
    // The first matching key wins, also when the section appears more than once.
    bool value(const QString& section, const QString& key, QString* value) const;
    // Replaces the value of an existing key, else adds the key after the last key of the
    // section, else adds the section at the end. Returns false (and changes nothing) for
    // names and values the format cannot carry, such as line breaks.
    bool setValue(const QString& section, const QString& key, const QString& value);

private:
    struct Line {
        QByteArray text;      // without its line break
        QByteArray lineBreak; // "\n", "\r\n" or "" on a last line without one
        bool isHeader = false;
        qsizetype keyEnd = -1; // for a key line: where its '=' is
        QString name;          // the section name of a header, the key of a key line
    };
    static Line parseLine(const QByteArray& text, const QByteArray& lineBreak);
    qsizetype find(const QString& section, const QString& key) const;

    std::vector<Line> m_lines;
    QByteArray m_newline = "\n"; // the file's own line break, used for the lines added
};

// A IniFile-like handle on one profile file. The file is read once; each write saves the
// whole file at once, atomically (AtomicFile).
class IniFile {
public:
    // Files larger than this are not read; reads then give defaults and writes refuse,
    // so a file the program does not understand is never replaced.
    static constexpr qint64 maxSize = 16 * 1024 * 1024;

    explicit IniFile(QString path);

    QString readString(const QString& section, const QString& key, const QString& def) const;
    // Decimal with an optional sign; a value of more than two characters starting "0x" or
    // "0X" is hexadecimal (32 bits, 0xFFFFFFFF reads -1). Anything else gives def.
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;

    // Throws "Unable to write to <path>" when the value cannot be stored; the file and this
    // object then keep their earlier contents.
    void writeString(const QString& section, const QString& key, const QString& value);

    const QString& fileName() const { return m_path; }

private:
    QString m_path;
    IniDocument m_document;
    bool m_writable = true; // false when an existing file could not be read whole
};

// The print settings file: $XDG_CONFIG_HOME/Quenmark/orv.ini (default ~/.config/...).
QString printSettingsPath();

} // namespace orv
