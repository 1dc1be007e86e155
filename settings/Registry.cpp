#include "settings/Registry.h"

#include "core/Descriptor.h"
#include "core/Exception.h"
#include "core/Text.h"
#include "settings/AtomicFile.h"
#include "settings/ConfigPath.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <exception>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace orv {

namespace {

// A larger store is not ours to read or rewrite.
constexpr qint64 maxStoreSize = 16 * 1024 * 1024;
// How long a write waits for the store's lock. Another copy holds it for one rewrite; any
// longer it is held by someone else, and the end of the program (two stores) must not wait
// for them.
constexpr int lockWaitMs = 1500;

constexpr uint32_t code(RegType type) {
    return static_cast<uint32_t>(type);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

bool isString(uint32_t type) {
    return type == code(RegType::Sz) || type == code(RegType::ExpandSz);
}

// A string's bytes: its data up to the first zero.
QByteArray stringBytes(const QByteArray& data) {
    const qsizetype end = data.indexOf('\0');
    return end < 0 ? data : data.left(end);
}

QByteArray littleEndian(uint32_t n) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(n >> (8 * i));
    return bytes;
}

uint32_t fromLittleEndian(const QByteArray& bytes) {
    uint32_t n = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        n |= uint32_t(uint8_t(bytes[i])) << (8 * i);
    return n;
}

// 1 to 8 hex digits, nothing else.
std::optional<uint32_t> hexNumber(const QByteArray& s) {
    if (s.isEmpty() || s.size() > 8 ||
        !std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(uint8_t(c)); }))
        return {};
    return s.toUInt(nullptr, 16);
}

// "2c,01,\<newline>  00": bytes separated by commas, continued over lines by a backslash.
std::optional<QByteArray> hexList(const QByteArray& s) {
    QByteArray items;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '\\') {
            while (i + 1 < s.size() && isBlank(s[i + 1]))
                ++i;
            if (i + 1 < s.size() && s[i + 1] != '\n') return {};
        } else if (!isBlank(s[i]) && s[i] != '\n') {
            items += s[i];
        }
    }
    QByteArray bytes;
    if (items.isEmpty()) return bytes;
    for (const QByteArray& item : items.split(',')) {
        const auto byte = item.size() <= 2 ? hexNumber(item) : std::nullopt;
        if (!byte) return {};
        bytes += char(*byte);
    }
    return bytes;
}

// A quoted text at s[pos] with "\\" and "\"" escaped; pos ends after the closing quote.
std::optional<QByteArray> unquote(const QByteArray& s, qsizetype& pos) {
    if (pos >= s.size() || s[pos] != '"') return {};
    QByteArray text;
    for (++pos; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            return text;
        }
        if (c == '\\') {
            if (++pos == s.size() || (s[pos] != '\\' && s[pos] != '"')) return {};
            c = s[pos];
        }
        text += c;
    }
    return {};
}

QByteArray quote(QByteArray text) {
    return '"' + text.replace('\\', "\\\\").replace('"', "\\\"") + '"';
}

// The data after `"name"=` in a trimmed line that starts with a value name.
std::optional<QByteArray> valueData(const QByteArray& line, QString* name) {
    qsizetype pos = 0;
    const auto raw = unquote(line, pos);
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    if (!raw || pos == line.size() || line[pos] != '=') return {};
    if (name) *name = QString::fromUtf8(*raw);
    return line.mid(pos + 1).trimmed();
}

std::optional<RegValue> parseData(const QByteArray& d) {
    if (d.startsWith('"') || d.startsWith("str(2):")) {
        qsizetype pos = d.indexOf('"');
        const auto text = unquote(d, pos);
        if (!text || pos != d.size()) return {};
        return RegValue{code(d[0] == '"' ? RegType::Sz : RegType::ExpandSz), *text};
    }
    if (d.startsWith("dword:")) {
        const auto n = hexNumber(d.mid(6));
        if (!n) return {};
        return RegValue{code(RegType::Dword), littleEndian(*n)};
    }
    std::optional<uint32_t> type;
    qsizetype list = 0;
    if (d.startsWith("hex:")) {
        type = code(RegType::Binary);
        list = 4;
    } else if (d.startsWith("hex(") && (list = d.indexOf("):")) > 4) {
        type = hexNumber(d.mid(4, list - 4));
        list += 2;
    }
    const auto bytes = type ? hexList(d.mid(list)) : std::nullopt;
    if (!bytes) return {};
    return RegValue{*type, *bytes};
}

bool isHexValue(const QByteArray& line) {
    const auto data = valueData(line.trimmed(), nullptr);
    return data && data->startsWith("hex");
}

// Whether the physical line text[from, to) ends with a continuation backslash.
bool continues(const QByteArray& text, qsizetype from, qsizetype to) {
    while (to > from && (isBlank(text[to - 1]) || text[to - 1] == '\n'))
        --to;
    return to > from && text[to - 1] == '\\';
}

QByteArray formatValue(const QString& name, const RegValue& v) {
    const QByteArray head = quote(name.toUtf8()) + '=';
    if (v.type == code(RegType::Sz) && !v.data.contains('\n') && !v.data.contains('\r') &&
        !v.data.contains('\0'))
        return head + quote(v.data);
    if (v.type == code(RegType::Dword) && v.data.size() == 4)
        return head +
               "dword:" + QByteArray::number(fromLittleEndian(v.data), 16).rightJustified(8, '0');
    const QByteArray type = v.type == code(RegType::Binary)
                                ? QByteArray("hex:")
                                : "hex(" + QByteArray::number(v.type, 16) + "):";
    return head + type + v.data.toHex(',');
}

QByteArray lineBreak(const QByteArray& text) {
    return text.endsWith("\r\n") ? "\r\n" : text.endsWith('\n') ? "\n" : "";
}

// The store's bytes: empty when there is no file, none when it cannot be read.
std::optional<QByteArray> readStore(const QString& path) {
    // O_NONBLOCK: a FIFO in the store's place must not hang the program.
    const FileDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) return errno == ENOENT ? std::optional(QByteArray()) : std::nullopt;
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n == 0) return data;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || data.size() + n > maxStoreSize) return {};
        data.append(buffer, n);
    }
}

// The store's lock, taken; -1 when it stays held for lockWaitMs or is not a regular file.
// A link in its place is not followed, or it would make a file wherever it points. Only
// its user may open it: anyone who can open it can hold it.
int lockStore(const QString& path) {
    FileDescriptor lock(::open(QFile::encodeName(path).constData(),
                               O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat st {};
    if (lock.get() < 0 || ::fstat(lock.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    if ((st.st_mode & 077) != 0) ::fchmod(lock.get(), st.st_mode & 0700); // an older one
    const QDeadlineTimer deadline(lockWaitMs);
    while (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lock.release();
}

Exception writeFailure(const QString& name) {
    return Exception(
        QCoreApplication::translate("orv::Settings", "Failed to set data for '%1'").arg(name));
}

} // namespace

struct Registry::Batch {
    FileDescriptor lock;
    RegFile file;      // the store as read under the lock, with the update's values
    QString firstName; // whose failure a failed rewrite reports
    bool changed = false;
};

RegFile::Line RegFile::makeLine(const QByteArray& text, const QString& key) {
    Line line;
    line.text = text;
    line.key = key;
    const QByteArray trimmed = text.trimmed();
    if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
        line.isSection = true;
        line.key = QString::fromUtf8(trimmed.mid(1, trimmed.size() - 2));
    } else if (const auto data = valueData(trimmed, &line.name)) {
        line.isValue = true;
        line.value = parseData(*data);
    }
    return line;
}

RegFile RegFile::parse(const QByteArray& text) {
    RegFile file;
    const qsizetype firstBreak = text.indexOf('\n');
    if (firstBreak > 0 && text[firstBreak - 1] == '\r') file.m_newline = "\r\n";
    const auto lineEnd = [&](qsizetype from) {
        const qsizetype end = text.indexOf('\n', from);
        return end < 0 ? text.size() : end + 1;
    };
    QString key;
    for (qsizetype pos = 0; pos < text.size();) {
        qsizetype end = lineEnd(pos);
        bool openEnded = false;
        const bool hex = isHexValue(text.mid(pos, end - pos));
        for (qsizetype from = pos; hex && continues(text, from, end);) {
            if (end == text.size()) {
                openEnded = true;
                break;
            }
            from = end;
            end = lineEnd(end);
        }
        Line line = makeLine(text.mid(pos, end - pos), key);
        line.openEnded = openEnded;
        key = line.key;
        file.m_lines.push_back(std::move(line));
        pos = end;
    }
    return file;
}

QByteArray RegFile::serialize() const {
    QByteArray text;
    for (const Line& line : m_lines)
        text += line.text;
    return text;
}

bool RegFile::hasKey(const QString& key) const {
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [&](const Line& l) { return l.isSection && sameText(l.key, key); });
}

std::optional<RegValue> RegFile::value(const QString& key, const QString& name) const {
    for (auto line = m_lines.rbegin(); line != m_lines.rend(); ++line)
        if (line->isValue && sameText(line->name, name) && sameText(line->key, key))
            return line->value;
    return {};
}

void RegFile::setValue(const QString& key, const QString& name, const RegValue& value) {
    const auto breaksLine = [](const QString& s) { return s.contains('\n') || s.contains('\r'); };
    if (key.isEmpty() || breaksLine(key) || breaksLine(name))
        throw Exception(
            QCoreApplication::translate("orv::Settings", "Invalid registry name '%1'").arg(name));
    const QByteArray text = formatValue(name, value);
    qsizetype found = -1, last = -1;
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
        if (!sameText(m_lines[i].key, key)) continue;
        if (m_lines[i].isValue && sameText(m_lines[i].name, name)) found = i;
        if (!m_lines[i].text.trimmed().isEmpty()) last = i;
    }
    if (found >= 0) {
        Line& old = m_lines[found];
        old = makeLine(text + lineBreak(old.text), old.key);
        return;
    }
    if (last >= 0) {
        Line& previous = m_lines[last];
        if (!previous.text.endsWith('\n')) previous.text += m_newline;
        auto at = m_lines.begin() + last + 1;
        // A dangling continuation would swallow the next line: give it a blank one.
        if (previous.openEnded) at = m_lines.insert(at, makeLine(m_newline, key)) + 1;
        m_lines.insert(at, makeLine(text + m_newline, key));
        return;
    }
    if (m_lines.empty()) {
        m_lines.push_back(makeLine("REGEDIT4" + m_newline, ""));
    } else {
        Line& previous = m_lines.back();
        if (!previous.text.endsWith('\n')) previous.text += m_newline;
    }
    if (!m_lines.back().text.trimmed().isEmpty())
        m_lines.push_back(makeLine(m_newline, m_lines.back().key));
    m_lines.push_back(makeLine('[' + key.toUtf8() + ']' + m_newline, key));
    m_lines.push_back(makeLine(text + m_newline, key));
}

QString registryFilePath() {
    return configFilePath(QStringLiteral("orv.reg"));
}

Registry::Registry(QString filePath) : m_filePath(std::move(filePath)) {}

Registry::~Registry() {
    closeKey();
}

bool Registry::openKey(const QString& key, bool canCreate) {
    closeKey();
    const QString dir = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(dir) || ::access(QFile::encodeName(dir).constData(), W_OK) != 0)
        return false;
    const auto text = readStore(m_filePath);
    if (!text) return false;
    const QString root =
        rootKey == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    RegFile file = RegFile::parse(*text);
    if (!canCreate && !file.hasKey(root + '\\' + key)) return false;
    m_snapshot = std::move(file);
    m_currentKey = root + '\\' + key;
    m_open = true;
    return true;
}

void Registry::closeKey() {
    m_open = false;
    m_currentKey.clear();
    m_snapshot = RegFile();
}

RegValue Registry::find(const QString& name) const {
    const auto value = m_open ? m_snapshot.value(m_currentKey, name) : std::nullopt;
    if (!value)
        throw Exception(
            QCoreApplication::translate("orv::Settings", "Failed to get data for '%1'").arg(name));
    return *value;
}

int32_t Registry::readInteger(const QString& name) const {
    const RegValue value = find(name);
    if (value.type != code(RegType::Dword) || value.data.size() > 4)
        throw Exception(
            QCoreApplication::translate("orv::Settings", "Invalid data type for '%1'").arg(name));
    return int32_t(fromLittleEndian(value.data));
}

bool Registry::readBool(const QString& name) const {
    return readInteger(name) != 0;
}

QString Registry::readString(const QString& name) const {
    const RegValue value = find(name);
    if (!isString(value.type))
        throw Exception(
            QCoreApplication::translate("orv::Settings", "Invalid data type for '%1'").arg(name));
    return QString::fromUtf8(stringBytes(value.data));
}

void Registry::writeInteger(const QString& name, int32_t value) {
    write(name, {code(RegType::Dword), littleEndian(uint32_t(value))});
}

void Registry::writeBool(const QString& name, bool value) {
    writeInteger(name, value ? 1 : 0);
}

void Registry::writeString(const QString& name, const QString& value) {
    // Bytes that are not UTF-8 read as U+FFFD; written back unchanged, they stay as stored.
    const auto stored = m_open ? m_snapshot.value(m_currentKey, name) : std::nullopt;
    QByteArray bytes = value.toUtf8();
    if (stored && isString(stored->type) && QString::fromUtf8(stringBytes(stored->data)) == value)
        bytes = stringBytes(stored->data);
    write(name, {code(RegType::Sz), bytes});
}

void Registry::write(const QString& name, const RegValue& value) {
    if (!m_updating) return update([&] { write(name, value); });
    const Exception failed = writeFailure(name);
    if (!m_pending) {
        // Under the lock from here to the rewrite, so that no other copy's values come in
        // between and none of theirs is lost. A lock that cannot be had (held on, or planted
        // as something else) does not cost the user the values: the rewrite, atomic, goes
        // ahead without it and tears nothing.
        if (!m_open || !QDir().mkpath(QFileInfo(m_filePath).absolutePath())) throw failed;
        auto batch = std::make_unique<Batch>();
        batch->lock.reset(lockStore(m_filePath + ".lock"));
        const auto text = readStore(m_filePath);
        if (!text) throw failed;
        batch->file = RegFile::parse(*text);
        batch->firstName = name;
        m_pending = std::move(batch);
    }
    try {
        m_pending->file.setValue(m_currentKey, name, value);
    } catch (const Exception&) {
        throw failed;
    }
    m_pending->changed = true;
}

void Registry::update(const std::function<void()>& writes) {
    std::exception_ptr failure;
    m_updating = true;
    try {
        writes();
    } catch (...) {
        failure = std::current_exception();
    }
    m_updating = false;
    const std::unique_ptr<Batch> batch = std::move(m_pending); // unlocks after the rewrite
    // A reader or a crash sees the old file or the new one, never a part; a store made here
    // is the user's alone.
    if (batch && batch->changed) {
        if (AtomicFile::save(m_filePath, batch->file.serialize(), 0600))
            m_snapshot = batch->file;
        else
            failure = std::make_exception_ptr(writeFailure(batch->firstName));
    }
    if (failure) std::rethrow_exception(failure);
}

} // namespace orv
