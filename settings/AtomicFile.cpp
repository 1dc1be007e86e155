#include "settings/AtomicFile.h"

#include "core/Descriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int RandomLetters = 6;
// A temporary file is the target's name, this, and the random letters.
const QByteArray TemporaryMark = ".orv-";

// When this run began: a temporary file from before it cannot be one of its own saves.
const timespec RunStart = [] {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

// The file a path names once its symbolic links are followed; the path itself when it is
// none or names nothing yet.
QString finalPath(const QString& path) {
    QFileInfo file(path);
    for (int depth = 0; depth < 128 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file.isSymLink() ? path : file.filePath();
}

// A fresh name beside the target; the kernel applies the umask to `mode` as it makes it.
// O_EXCL makes the file itself and follows no link in its place. It stays locked while the
// save is under way, so that another save does not take it for a left-over.
int createTemporary(const QByteArray& target, int mode, QByteArray& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + TemporaryMark;
        for (int i = 0; i < RandomLetters; ++i)
            name += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) ::flock(fd, LOCK_EX);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool isTemporaryOf(const char* entry, const QByteArray& prefix) {
    const size_t length = std::strlen(entry);
    return length == size_t(prefix.size() + RandomLetters) &&
           std::strncmp(entry, prefix, prefix.size()) == 0 &&
           std::strspn(entry + prefix.size(), Letters) == RandomLetters;
}

bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Removes the temporary files that saves of `target` cut short (killed, or a lost power)
// left beside it: regular files of our naming and owner, from before this run, that no
// save under way holds locked. Links and anything else of the name stay.
void removeLeftovers(const QByteArray& target) {
    const QFileInfo file(QFile::decodeName(target));
    const QByteArray prefix = QFile::encodeName(file.fileName()) + TemporaryMark;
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
            before(opened.st_mtim, RunStart) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(::dirfd(dir), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace

AtomicFile::AtomicFile(const QString& path, int newFileMode)
    : Target(QFile::encodeName(finalPath(path))), NewFileMode(newFileMode) {}

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::fail() {
    setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

void AtomicFile::discard() {
    if (Fd >= 0) ::close(Fd);
    if (!Temporary.isEmpty()) ::unlink(Temporary.constData());
    Fd = -1;
    Temporary.clear();
}

bool AtomicFile::open(OpenMode mode) {
    struct stat existing {};
    const bool exists = ::stat(Target.constData(), &existing) == 0;
    if (!exists && errno != ENOENT) return fail(); // a loop of links, a folder we may not see
    // A FIFO, a device or a socket stays as it is: a file in its place would break what
    // uses it.
    if (exists && !S_ISREG(existing.st_mode)) {
        setErrorString(QStringLiteral("Not a regular file"));
        return false;
    }
    if (exists && ::access(Target.constData(), W_OK) != 0) return fail();
    removeLeftovers(Target);
    Fd = createTemporary(Target, NewFileMode, Temporary);
    if (Fd < 0) {
        Temporary.clear();
        return fail();
    }
    if (exists && ::fchmod(Fd, existing.st_mode & 07777) != 0) {
        fail();
        discard();
        return false;
    }
    return QIODevice::open((mode & ~ReadOnly) | WriteOnly | Unbuffered);
}

qint64 AtomicFile::writeData(const char* data, qint64 size) {
    if (!WriteAll(Fd, data, size_t(size))) {
        fail();
        return -1;
    }
    return size;
}

qint64 AtomicFile::readData(char*, qint64) {
    return -1;
}

bool AtomicFile::commit() {
    if (Fd < 0) return false;
    const bool synced = ::fsync(Fd) == 0 || fail();
    const bool closed = ::close(Fd) == 0 || fail();
    Fd = -1;
    QIODevice::close();
    if (synced && closed && ::rename(Temporary.constData(), Target.constData()) == 0) {
        Temporary.clear();
        return true;
    }
    RenameFailed = synced && closed;
    if (RenameFailed) fail();
    discard();
    return false;
}

bool AtomicFile::save(const QString& path, const QByteArray& data, int newFileMode) {
    AtomicFile file(path, newFileMode);
    return file.open(WriteOnly) && file.write(data) == data.size() && file.commit();
}

} // namespace platform
