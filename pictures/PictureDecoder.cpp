/*
 * Decodes a picture in a separate process with tight limits and carries the result back through a
 * pipe. decodePictureApart puts the bytes into a memory file and forks, and the child restricts
 * itself before it executes the decoder program. There runDecoder reads standard input and writes
 * one message, either pixels or an error text, to standard output. The parent reads until the pipe
 * closes, waits for the process to end and only then parses the message, with the reading and the
 * waiting under one deadline. Failures in the parent surface as an Exception.
 */
#include "pictures/PictureDecoder.h"

#include "core/DataFolder.h"
#include "core/Descriptor.h"
#include "core/Exception.h"
#include "core/Translations.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/landlock.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace orv {

namespace {

constexpr char magic[] = "ORVP";
// Magic, kind byte, width and height: 13 bytes before the pixels. An error has a single length
// instead, so 9 bytes before its text.
constexpr qsizetype pictureHeaderBytes = 4 + 1 + 4 + 4;
constexpr qsizetype errorHeaderBytes = 4 + 1 + 4;
constexpr quint32 maxMessageBytes = 4096;
constexpr qsizetype maxAnswerBytes = pictureHeaderBytes + maxPicturePixels * 4;

[[noreturn]] void fail(const QString& message) {
    throw Exception(message);
}

QString invalidAnswer() {
    return QCoreApplication::translate("orv::PictureDecoder",
                                       "Picture decoder gave no valid answer");
}

const char* typeName(PictureType type) {
    switch (type) {
    case PictureType::Bitmap:
        return "bmp";
    case PictureType::Jpeg:
        return "jpg";
    case PictureType::Icon:
        return "ico";
    case PictureType::Wmf:
        return "wmf";
    case PictureType::Emf:
        break;
    }
    return "emf";
}

// Numbers are written in the machine's own byte order, which numberAt reads back, as both
// processes run on the same machine.
QByteArray answerHeader(char kind, std::initializer_list<quint32> numbers) {
    QByteArray header(magic, 4);
    header.append(kind);
    for (quint32 n : numbers)
        header.append(reinterpret_cast<const char*>(&n), sizeof n);
    return header;
}

quint32 numberAt(const QByteArray& answer, qsizetype at) {
    return qFromUnaligned<quint32>(answer.constData() + at);
}

// The decoder process, killed and reaped on every way out unless it has ended.
class Child {
public:
    explicit Child(pid_t pid) : m_pid(pid) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        // Once reaped, the process id may belong to another process, so it must not be signalled.
        if (m_reaped) return;
        ::kill(m_pid, SIGKILL);
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    // Waits for its end until the deadline; false when it is still running then.
    bool wait(const QDeadlineTimer& deadline, int& status) {
        for (;;) {
            const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
            if (ended == m_pid) return m_reaped = true;
            if (ended < 0 && errno != EINTR) fail(invalidAnswer()); // reaped by someone else
            // Tested after waitpid, so a process that has already ended counts as ended even when
            // the time is up.
            if (deadline.hasExpired()) return false;
            ::poll(nullptr, 0, 5);
        }
    }

private:
    pid_t m_pid;
    bool m_reaped = false;
};

[[noreturn]] void failToStart(int error) {
    fail(
        QCoreApplication::translate("orv::PictureDecoder", "Picture decoder cannot be started (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(error))));
}

// The file's bytes where the decoder reads them as its standard input.
FileDescriptor inputFor(const QByteArray& data) {
    FileDescriptor fd(::memfd_create("orv-picture", MFD_CLOEXEC));
    // The child shares the file offset, which stands at the end after writing; without the rewind
    // the decoder would read nothing.
    if (fd.get() < 0 || !writeAll(fd.get(), data.constData(), size_t(data.size())) ||
        ::lseek(fd.get(), 0, SEEK_SET) != 0)
        failToStart(errno);
    return fd;
}

// --- the child between fork and exec: the parent has threads, so only system calls --

struct Limits {
    rlim_t cpuSeconds;
    rlim_t memoryBytes;
};

void setLimit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    ::setrlimit(resource, &limit);
}

// Where the kernel has Landlock: no file may be written, created, truncated or removed,
// and no TCP or abstract socket reached. Elsewhere the file size limit stands in.
void forbidWrites() {
    const long abi =
        ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) return;
    // The ruleset's later fields, which the installed header may not know.
    struct {
        __u64 Fs, Net, Scoped;
    } ruleset{};
    // The size passed tells the kernel which fields exist: 8 bytes up to version 3, 16 for 4 and
    // 5, 24 from 6 on. A right the kernel does not know would make it refuse the whole ruleset,
    // hence the version tests.
    size_t size = sizeof ruleset.Fs;
    // Rights listed here are denied since no rule grants them back; reading is not listed and
    // stays possible.
    ruleset.Fs = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                 LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                 LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                 LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                 LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
    if (abi >= 2) ruleset.Fs |= 1ULL << 13; // refer
    if (abi >= 3) ruleset.Fs |= 1ULL << 14; // truncate
    if (abi >= 4) {
        ruleset.Net = 1ULL << 0 | 1ULL << 1; // bind and connect TCP
        size = 2 * sizeof ruleset.Fs;
    }
    if (abi >= 6) {
        ruleset.Scoped = 1ULL << 0 | 1ULL << 1; // abstract Unix sockets, signals
        size = sizeof ruleset;
    }
    const long fd = ::syscall(SYS_landlock_create_ruleset, &ruleset, size, 0);
    if (fd < 0) return;
    ::syscall(SYS_landlock_restrict_self, fd, 0);
    ::close(int(fd));
}

[[noreturn]] void execDecoder(int input, int output, char* const argv[], Limits limits,
                              pid_t parent) {
    // The copies made by dup2 lack the close-on-exec flag and so survive execv, while the
    // originals are closed below.
    if (::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0) ::_exit(127);
    ::close_range(3, ~0U, 0); // whatever the program holds, with or without close-on-exec
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl took effect, its death signal would never arrive; a changed
    // parent id shows that.
    if (::getppid() != parent) ::_exit(127);
    // A signal mask outlives execv, so signals blocked in the forking thread would stay blocked in
    // the decoder.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit fails, as a font cache's would
    // The soft limit raises SIGXCPU, which the parent can report by name; the hard one kills a
    // second later.
    setLimit(RLIMIT_CPU, limits.cpuSeconds, limits.cpuSeconds + 1);
    // Applies to regular files only, so the answer still gets through the pipe.
    setLimit(RLIMIT_FSIZE, 0, 0);
    setLimit(RLIMIT_CORE, 0, 0);
    if (limits.memoryBytes) setLimit(RLIMIT_AS, limits.memoryBytes, limits.memoryBytes);
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    // Has to follow PR_SET_NO_NEW_PRIVS, without which the kernel refuses an unprivileged process
    // its own restriction.
    forbidWrites();
    ::execv(argv[0], argv);
    ::_exit(127);
}

// Reads the decoder's answer until it closes its output. False when the deadline passes
// first; an answer longer than any picture's ends the reading too.
bool readAnswer(int fd, const QDeadlineTimer& deadline, QByteArray& answer) {
    constexpr qsizetype Chunk = 1024 * 1024;
    qsizetype size = 0;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int n = ::poll(&ready, 1, int(deadline.remainingTime()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // The buffer may grow one byte past the largest answer: one of exactly that size still
        // reaches end of file, and a longer one fills the extra byte and fails here.
        if (size == maxAnswerBytes + 1) fail(invalidAnswer());
        answer.resize(std::min(size + Chunk, maxAnswerBytes + 1));
        const ssize_t got = ::read(fd, answer.data() + size, size_t(answer.size() - size));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        size += got;
    }
    answer.truncate(size);
    return true;
}

} // namespace

QByteArray pictureAnswer(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QByteArray answer = answerHeader('P', {quint32(image.width()), quint32(image.height())});
    answer.reserve(pictureHeaderBytes + qsizetype(image.width()) * image.height() * 4);
    for (int y = 0; y < image.height(); ++y)
        answer.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
    return answer;
}

QByteArray errorAnswer(const QString& message) {
    const QByteArray text = message.toUtf8().left(maxMessageBytes);
    return answerHeader('E', {quint32(text.size())}) + text;
}

QImage readAnswer(const QByteArray& answer) {
    if (answer.size() < errorHeaderBytes || !answer.startsWith(QByteArrayView(magic, 4)))
        fail(invalidAnswer());
    const char kind = answer[4];
    if (kind == 'E') {
        const quint32 length = numberAt(answer, 5);
        if (length > maxMessageBytes || answer.size() != errorHeaderBytes + length)
            fail(invalidAnswer());
        fail(QString::fromUtf8(answer.constData() + errorHeaderBytes, length));
    }
    if (kind != 'P' || answer.size() < pictureHeaderBytes) fail(invalidAnswer());
    const quint32 width = numberAt(answer, 5), height = numberAt(answer, 9);
    // The sides are bounded and the product taken in 64 bits before the length is compared; a 2 x
    // 3 picture must have exactly 13 + 24 = 37 bytes.
    if (width == 0 || height == 0 || width > quint32(maxPictureSide) ||
        height > quint32(maxPictureSide) || qint64(width) * height > maxPicturePixels ||
        answer.size() != pictureHeaderBytes + qsizetype(width) * height * 4)
        fail(invalidAnswer());
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull()) fail(invalidAnswer());
    const char* row = answer.constData() + pictureHeaderBytes;
    for (int y = 0; y < image.height(); ++y, row += width * 4)
        std::memcpy(image.scanLine(y), row, width * 4);
    return image;
}

QImage decodePictureApart(const QByteArray& data, PictureType type, const PictureDecoder& decoder) {
    // Everything the child needs is made before the fork.
    std::vector<QByteArray> args{QFile::encodeName(decoder.program)};
    for (const QString& a : decoder.arguments)
        args.push_back(a.toLocal8Bit());
    args.emplace_back(typeName(type));
    std::vector<char*> argv;
    // These pointers lead into args, which must stay alive and unchanged until the fork.
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const Limits limits{rlim_t(decoder.cpuSeconds), rlim_t(decoder.memoryBytes)};

    FileDescriptor input = inputFor(data);
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) failToStart(errno);
    FileDescriptor output(pipeEnds[0]), childOutput(pipeEnds[1]);
    ::fcntl(output.get(), F_SETPIPE_SZ, 1024 * 1024); // fewer turns for a large picture
    const pid_t parent = ::getpid();
    const QDeadlineTimer deadline(decoder.wallMilliseconds);
    const pid_t pid = ::fork();
    if (pid == 0) execDecoder(input.get(), childOutput.get(), argv.data(), limits, parent);
    // Saved at once, as closing the descriptors may change errno.
    const int forkError = errno;
    input.reset();
    // While the parent held this write end open, the pipe would never report end of file and
    // readAnswer would run to the deadline.
    childOutput.reset();
    if (pid < 0) failToStart(forkError);

    Child child(pid);
    QByteArray answer;
    int status = 0;
    // Reading comes before waiting because a child blocked on a full pipe could not end. On a
    // throw, Child's destructor kills and reaps it.
    if (!readAnswer(output.get(), deadline, answer) || !child.wait(deadline, status))
        fail(
            QCoreApplication::translate("orv::PictureDecoder", "Picture takes too long to decode"));
    if (WIFSIGNALED(status)) {
        const char* name = ::sigabbrev_np(WTERMSIG(status));
        fail(QCoreApplication::translate("orv::PictureDecoder", "Picture decoder ended by SIG%1")
                 .arg(name ? QString::fromLatin1(name) : QString::number(WTERMSIG(status))));
    }
    // A picture that decodePicture rejects with an Exception still gives status 0 and an error
    // message; the code here uses 127 for a failed start, 2 for an unknown type and 1 for failed
    // input or output.
    if (WEXITSTATUS(status) != 0)
        fail(QCoreApplication::translate("orv::PictureDecoder",
                                         "Picture decoder failed with exit status %1")
                 .arg(WEXITSTATUS(status)));
    return readAnswer(answer);
}

bool isDecoderCall(int argc, char** argv) {
    return argc >= 2 && std::strcmp(argv[1], decoderModeArgument) == 0;
}

int runDecoder(int argc, char** argv) {
    const std::optional<PictureType> type =
        argc == 3 ? pictureTypeFor(QString::fromLatin1(argv[2])) : std::nullopt;
    if (!type) return 2;
    // Must precede the QGuiApplication, which picks its platform when constructed; offscreen needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // Qt is shown the program name alone, so it does not take the mode and type for its own
    // arguments.
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv); // an EMF's text needs the font database
    installTranslations(app, dataFolder(QStringLiteral("translations"))); // for its errors
    QFile in;
    if (!in.open(STDIN_FILENO, QIODevice::ReadOnly)) return 1;
    QByteArray answer;
    try {
        answer = pictureAnswer(decodePicture(in.readAll(), *type));
    } catch (const Exception& e) {
        answer = errorAnswer(e.message);
    }
    return writeAll(STDOUT_FILENO, answer.constData(), size_t(answer.size())) ? 0 : 1;
}

} // namespace orv
