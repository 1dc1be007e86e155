#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The file a path names once its symbolic links are followed; the path itself when it is
// none or names nothing yet.
QString finalPath(const QString& path) {
    QFileInfo file(path);
    for (int depth = 0; depth < 128 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file.isSymLink() ? path : file.filePath();
}

// A fresh name beside the target; the kernel applies the umask to `mode` as it makes it.
int createTemporary(const QByteArray& target, int mode, QByteArray& name) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + '.';
        for (int i = 0; i < 6; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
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
    if (exists && ::access(Target.constData(), W_OK) != 0) return fail();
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

// The one loop that writes all: a file may take part of a write and fail only on the
// rest (a full disk), and only that failing call tells why.
qint64 AtomicFile::writeData(const char* data, qint64 size) {
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::write(Fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            fail();
            return -1;
        }
        done += n;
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
