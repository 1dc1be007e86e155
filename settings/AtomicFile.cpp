#include "settings/AtomicFile.h"

#include "core/Descriptor.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int randomLetters = 6;
// A temporary file is the target's name, this, and the random letters.
const QByteArray temporaryMark = ".orv-";

// When this run began: a temporary file from before it cannot be one of its own saves.
const timespec runStart = [] {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

// Whether the kernel's rule for links in shared folders (fs.protected_symlinks, whatever
// it is set to) lets this user follow `link`: in a sticky folder that all may write, such
// as the temporary folder, only a link of the user's own or of the folder's owner. Another
// user's link there is a trap laid for the user's own files.
bool mayFollow(const QFileInfo& link) {
    struct stat linkStat {};
    struct stat folder {};
    if (::lstat(QFile::encodeName(link.filePath()).constData(), &linkStat) != 0 ||
        ::stat(QFile::encodeName(link.path()).constData(), &folder) != 0)
        return true; // nothing to judge by: opening the file will say what is wrong
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || linkStat.st_uid == ::geteuid() || linkStat.st_uid == folder.st_uid;
}

// The file a path names once its symbolic links are followed; the path itself when it is
// none or names nothing yet. None where a link may not be followed (mayFollow).
std::optional<QString> finalPath(const QString& path) {
    QFileInfo file(path);
    for (int depth = 0; depth < 128 && file.isSymLink(); ++depth) {
        if (!mayFollow(file)) return std::nullopt;
        file.setFile(file.symLinkTarget());
    }
    return file.isSymLink() ? path : file.filePath();
}

// A fresh name beside the target; the kernel applies the umask to `mode` as it makes it.
// O_EXCL makes the file itself and follows no link in its place. It stays locked while the
// save is under way, so that another save does not take it for a left-over.
int createTemporary(const QByteArray& target, int mode, QByteArray& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + temporaryMark;
        for (int i = 0; i < randomLetters; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) ::flock(fd, LOCK_EX);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool isTemporaryOf(const char* entry, const QByteArray& prefix) {
    const size_t length = std::strlen(entry);
    return length == size_t(prefix.size() + randomLetters) &&
           std::strncmp(entry, prefix, prefix.size()) == 0 &&
           std::strspn(entry + prefix.size(), letters) == randomLetters;
}

bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Removes the temporary files that saves of `target` cut short (killed, or a lost power)
// left beside it: regular files of our naming and owner, from before this run, that no
// save under way holds locked. Links and anything else of the name stay.
void removeLeftovers(const QByteArray& target) {
    const QFileInfo file(QFile::decodeName(target));
    const QByteArray prefix = QFile::encodeName(file.fileName()) + temporaryMark;
    DIR* dir = ::opendir(QFile::encodeName(file.path()).constData());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryOf(entry->d_name, prefix) ||
            (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN))
            continue;
        const int fd =
            ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened {};
        struct stat named {};
        // The age first: a save of this run may not have locked its file yet. The name must
        // still be the file checked when it goes.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
            before(opened.st_mtim, runStart) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(::dirfd(dir), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace

AtomicFile::AtomicFile(const QString& path, int newFileMode) : m_newFileMode(newFileMode) {
    const std::optional<QString> target = finalPath(path);
    m_target = QFile::encodeName(target.value_or(path));
    m_untrustedLink = !target;
}

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::fail() {
    setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

void AtomicFile::discard() {
    if (m_fd >= 0) ::close(m_fd);
    if (!m_temporary.isEmpty()) ::unlink(m_temporary.constData());
    m_fd = -1;
    m_temporary.clear();
}

bool AtomicFile::open(OpenMode mode) {
    if (m_untrustedLink) {
        setErrorString(QCoreApplication::translate(
            "orv::Settings", "it is a link that another user made in a shared folder"));
        return false;
    }
    struct stat existing {};
    const bool exists = ::stat(m_target.constData(), &existing) == 0;
    if (!exists && errno != ENOENT) return fail(); // a loop of links, a folder we may not see
    // A FIFO, a device or a socket stays as it is: a file in its place would break what
    // uses it.
    if (exists && !S_ISREG(existing.st_mode)) {
        setErrorString(QCoreApplication::translate("orv::Settings", "Not a regular file"));
        return false;
    }
    if (exists && ::access(m_target.constData(), W_OK) != 0) return fail();
    removeLeftovers(m_target);
    m_fd = createTemporary(m_target, m_newFileMode, m_temporary);
    if (m_fd < 0) {
        m_temporary.clear();
        return fail();
    }
    if (exists && ::fchmod(m_fd, existing.st_mode & 07777) != 0) {
        fail();
        discard();
        return false;
    }
    return QIODevice::open((mode & ~ReadOnly) | WriteOnly | Unbuffered);
}

qint64 AtomicFile::writeData(const char* data, qint64 size) {
    if (!writeAll(m_fd, data, size_t(size))) {
        fail();
        return -1;
    }
    return size;
}

bool AtomicFile::seek(qint64 pos) {
    if (m_fd < 0 || ::lseek(m_fd, pos, SEEK_SET) < 0) return fail();
    return QIODevice::seek(pos);
}

qint64 AtomicFile::readData(char*, qint64) {
    return -1;
}

bool AtomicFile::commit() {
    if (m_fd < 0) return false;
    const bool synced = ::fsync(m_fd) == 0 || fail();
    const bool closed = ::close(m_fd) == 0 || fail();
    m_fd = -1;
    QIODevice::close();
    if (synced && closed && ::rename(m_temporary.constData(), m_target.constData()) == 0) {
        m_temporary.clear();
        return true;
    }
    m_renameFailed = synced && closed;
    if (m_renameFailed) fail();
    discard();
    return false;
}

bool AtomicFile::save(const QString& path, const QByteArray& data, int newFileMode) {
    AtomicFile file(path, newFileMode);
    return file.open(WriteOnly) && file.write(data) == data.size() && file.commit();
}

} // namespace orv
