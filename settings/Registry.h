#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
    uint32_t Type = 0; // one of RegType, or any other number a file names
    QByteArray Data;   // the raw bytes (strings without their terminating zero)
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
        QByteArray Text; // the raw line(s), continuations and line break included
        QString Key;     // the section this line belongs to ("" before the first)
        bool IsSection = false;
        bool IsValue = false;   // starts with a quoted value name
        bool OpenEnded = false; // a hex list ending in '\' at the end of the file
        QString Name;
        std::optional<RegValue> Value; // none when the data cannot be read
    };
    static Line makeLine(const QByteArray& text, const QString& key);

    std::vector<Line> Lines;
    QByteArray Newline = "\n"; // used for lines this program adds
};

// The store's file: $XDG_CONFIG_HOME/Quenmark/orv.reg.
QString RegistryFilePath();

enum HKEY { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

// A TRegistry-like handle over the store. Reads raise when the value is missing or of
// another type; each write is saved at once, atomically and under the store's lock, unless
// it is part of an Update().
class TRegistry {
public:
    explicit TRegistry(QString filePath = RegistryFilePath());
    ~TRegistry();

    HKEY RootKey = HKEY_CURRENT_USER;
    // Returns false when the store cannot be read or created; reads and writes then fail.
    bool OpenKey(const QString& key, bool canCreate);
    void CloseKey();

    int32_t ReadInteger(const QString& name) const;
    bool ReadBool(const QString& name) const;
    QString ReadString(const QString& name) const;

    // Throw "Failed to set data for '%s'" when the value cannot be stored. A string that
    // reads back as the stored one keeps the stored bytes, UTF-8 or not.
    void WriteInteger(const QString& name, int32_t value);
    void WriteBool(const QString& name, bool value);
    void WriteString(const QString& name, const QString& value);

    // Runs `writes`, this handle's writes, as one update of the store: the first write takes
    // the store's lock and holds it to the end, and all values written are saved in one
    // rewrite when `writes` returns, or throws at a write that fails (the ones before it
    // are kept). Throws the first write's failure when that rewrite fails.
    void Update(const std::function<void()>& writes);

private:
    struct Batch; // an update's lock and file, from its first write to its end

    RegValue find(const QString& name) const; // throws when missing
    void write(const QString& name, const RegValue& value);

    QString FilePath;
    QString CurrentKey; // with its root, as in the file's section names
    bool Open = false;
    RegFile Snapshot; // the file as read at opening and after each write
    bool Updating = false;
    std::unique_ptr<Batch> Pending; // from an update's first write to its end
};
