#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orv {

// The settings store: a REGEDIT4 text file that keeps each value's type.
// Lines the program does not own come through every save byte for byte.

enum class RegType : uint32_t {
    None = 0,
    Sz = 1,
    ExpandSz = 2,
    Binary = 3,
    Dword = 4,
    DwordBigEndian = 5,
};

struct RegValue {
    uint32_t type = 0; // one of RegType, or any other number a file names
    QByteArray data;   // the raw bytes (strings without their terminating zero)
};

// One parsed store file. Parsing never fails: what it cannot read it keeps as text.
// Keys and value names compare without regard to case, as in the Windows registry.
class RegFile {
public:
    static RegFile parse(const QByteArray& text);
    QByteArray serialize() const;

    bool hasKey(const QString& key) const;
    // The value's last definition in the key; none when missing or unreadable.
    std::optional<RegValue> value(const QString& key, const QString& name) const;
    // Replaces the value's line in place, or adds it to its section (or a new one).
    // Throws when the key is empty or a name holds a line break.
    void setValue(const QString& key, const QString& name, const RegValue& value);

private:
    struct Line {
        QByteArray text; // the raw line(s), continuations and line break included
        QString key;     // the section this line belongs to ("" before the first)
        bool isSection = false;
        bool isValue = false;   // starts with a quoted value name
        bool openEnded = false; // a hex list ending in '\' at the end of the file
        QString name;
        std::optional<RegValue> value; // none when the data cannot be read
    };
    static Line makeLine(const QByteArray& text, const QString& key);

    std::vector<Line> m_lines;
    QByteArray m_newline = "\n"; // used for lines this program adds
};

// The store's file: $XDG_CONFIG_HOME/Quenmark/orv.reg.
QString registryFilePath();

enum class RegistryRoot { CurrentUser, LocalMachine };

// A Registry-like handle over the store. Reads raise when the value is missing or of
// another type; each write is saved at once, atomically and under the store's lock, unless
// it is part of an Update().
class Registry {
public:
    explicit Registry(QString filePath = registryFilePath());
    ~Registry();

    RegistryRoot rootKey = RegistryRoot::CurrentUser;
    // Returns false when the store cannot be read or created; reads and writes then fail.
    bool openKey(const QString& key, bool canCreate);
    void closeKey();

    int32_t readInteger(const QString& name) const;
    bool readBool(const QString& name) const;
    QString readString(const QString& name) const;

    // Throw "Failed to set data for '%s'" when the value cannot be stored. A string that
    // reads back as the stored one keeps the stored bytes, UTF-8 or not.
    void writeInteger(const QString& name, int32_t value);
    void writeBool(const QString& name, bool value);
    void writeString(const QString& name, const QString& value);

    // Runs `writes`, this handle's writes, as one update of the store: the first write takes
    // the store's lock and holds it to the end, and all values written are saved in one
    // rewrite when `writes` returns, or throws at a write that fails (the ones before it
    // are kept). Throws the first write's failure when that rewrite fails.
    void update(const std::function<void()>& writes);

private:
    struct Batch; // an update's lock and file, from its first write to its end

    RegValue find(const QString& name) const; // throws when missing
    void write(const QString& name, const RegValue& value);

    QString m_filePath;
    QString m_currentKey; // with its root, as in the file's section names
    bool m_open = false;
    RegFile m_snapshot; // the file as read at opening and after each write
    bool m_updating = false;
    std::unique_ptr<Batch> m_pending; // from an update's first write to its end
};

} // namespace orv
