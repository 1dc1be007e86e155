/*
 * Lets a second process end a running recording over a Unix socket. The recording binds and
 * listens in the constructor, accepts a client that sends the stop request, and keeps that
 * connection open until it can answer how the file ended. The other process connects, sends the
 * request and reads until the connection closes. Both sides work out the same path from the
 * environment and check the peer's user id before trusting what it sends.
 */
#include "record/StopSocket.h"

#include "core/Exception.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace orv {

namespace {

// Both sides use this: acceptStop compares all five bytes with it, so its length and the buffer
// there must change together.
const QByteArray stopRequest = "stop\n";

QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The socket's address in the user's runtime folder, which must be private: the socket's
// own mode is not checked by every system on connect.
sockaddr_un socketAddress(QByteArray* path) {
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        throw Exception(QStringLiteral("XDG_RUNTIME_DIR is not set, so orv record --stop cannot "
                                       "find the recording"));
    struct stat info {};
    // Any permission bit for group or others refuses the folder: 0700 passes, while 0750 leaves
    // 050 and fails. The folder must also belong to the effective user.
    if (::stat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)
        throw Exception(QStringLiteral("XDG_RUNTIME_DIR (%1) is not a folder of this user's that "
                                       "others may not enter")
                            .arg(QFile::decodeName(folder)));
    *path = folder + "/orv-record.socket";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equality is refused too, as the path needs a terminating zero. The copy below leaves it out
    // and relies on the address having been zeroed.
    if (size_t(path->size()) >= sizeof address.sun_path)
        throw Exception(QStringLiteral("XDG_RUNTIME_DIR is too long a path for a socket"));
    std::memcpy(address.sun_path, path->constData(), size_t(path->size()));
    return address;
}

// The kernel supplies the peer's user id, so the peer cannot make it up in what it sends. A failed
// query counts as another user.
bool sameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

FileDescriptor newSocket() {
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) throw Exception(QStringLiteral("cannot make a socket: %1").arg(errnoText()));
    return fd;
}

bool connectTo(const FileDescriptor& fd, const sockaddr_un& address) {
    return ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

} // namespace

StopSocket::StopSocket() {
    const sockaddr_un address = socketAddress(&m_path);
    m_listening.reset(newSocket().release());
    // bind creates the socket file with mode 0777 less the mask, which gives 0600. The mask
    // belongs to the whole process, so it is put back on every way out below.
    const mode_t mask = ::umask(0177);
    int bound =
        ::bind(m_listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (bound != 0 && errno == EADDRINUSE) {
        // The path being taken does not show that anyone listens: a connection that succeeds means
        // a live recording, one that fails means a leftover file.
        if (connectTo(newSocket(), address)) {
            ::umask(mask);
            m_path.clear();
            throw AnotherRecording(
                QStringLiteral("another recording runs: orv record --stop ends it"));
        }
        // Left by a recording that died: only a socket of the user's own goes.
        struct stat info {};
        // lstat does not follow a symbolic link, so a link at this path is not taken for a socket.
        // If a check or the unlink fails, bound stays nonzero and the constructor throws.
        if (::lstat(m_path.constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
            info.st_uid == ::geteuid() && ::unlink(m_path.constData()) == 0)
            bound = ::bind(m_listening.get(), reinterpret_cast<const sockaddr*>(&address),
                           sizeof address);
    }
    ::umask(mask);
    if (bound != 0 || ::listen(m_listening.get(), 4) != 0) {
        // Taken first, before another call can change errno.
        const QString reason = errnoText();
        m_path.clear();
        throw Exception(QStringLiteral("cannot listen for orv record --stop: %1").arg(reason));
    }
}

StopSocket::~StopSocket() {
    if (!m_path.isEmpty()) ::unlink(m_path.constData());
}

FileDescriptor StopSocket::acceptStop() {
    FileDescriptor client(::accept4(m_listening.get(), nullptr, nullptr, SOCK_CLOEXEC));
    // An empty descriptor tells the caller to carry on recording; the refused client is closed as
    // it goes out of scope.
    if (client.get() < 0 || !sameUser(client.get())) return FileDescriptor();
    // A client that connects and says nothing must not hold the recording up.
    const timeval wait{1, 0};
    ::setsockopt(client.get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // Just the five bytes of the request, without a terminating zero, hence the explicit length in
    // the comparison.
    char request[5];
    if (!readAll(client.get(), request, sizeof request) ||
        QByteArray(request, sizeof request) != stopRequest)
        return FileDescriptor();
    return client;
}

// The client reads until the connection closes, so the caller must let go of the descriptor after
// this, or the client keeps waiting.
void answerStop(const FileDescriptor& client, const QString& error) {
    const QByteArray answer = (error.isEmpty() ? QByteArray("ok") : "failed " + error.toUtf8());
    // A client that has gone must not end the recording's process with SIGPIPE.
    [[maybe_unused]] const ssize_t sent =
        ::send(client.get(), answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
}

QString stopRunningRecording() {
    QByteArray path;
    const sockaddr_un address = socketAddress(&path);
    const FileDescriptor fd = newSocket();
    if (!connectTo(fd, address)) throw Exception(QStringLiteral("no recording runs"));
    if (!sameUser(fd.get()))
        throw Exception(QStringLiteral("the recording's socket belongs to another user"));
    if (!writeAll(fd.get(), stopRequest.constData(), size_t(stopRequest.size())))
        throw Exception(QStringLiteral("cannot reach the recording: %1").arg(errnoText()));
    QByteArray answer;
    char buffer[512];
    ssize_t got;
    // Blocks while the recording finishes its file. The answer may come in several pieces and is
    // complete only when the other side closes.
    while ((got = ::read(fd.get(), buffer, sizeof buffer)) > 0)
        answer.append(buffer, got);
    if (answer == "ok") return {};
    // Skips the 7 characters of the prefix: "failed disk full" returns "disk full".
    if (answer.startsWith("failed ")) return QString::fromUtf8(answer.mid(7));
    // Also reached with an empty answer, as when the recording's process dies before it answers.
    throw Exception(QStringLiteral("the recording ended without saying how"));
}

} // namespace orv
