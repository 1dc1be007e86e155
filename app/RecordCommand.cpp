#include "app/RecordCommand.h"

#include "app/CaptureCommand.h"
#include "capture/ImageFiles.h"
#include "record/DisplaySource.h"
#include "record/Recorder.h"
#include "record/StopSocket.h"
#include "settings/AtomicFile.h"
#include "wayland/SessionType.h"

#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace orv {

namespace {

// The termination signals as a descriptor: blocked in this thread before the recording's
// threads start, so that none of them takes one.
class TerminationSignals {
public:
    TerminationSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&set, signal);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        m_fd.reset(::signalfd(-1, &set, SFD_CLOEXEC));
        if (m_fd.get() < 0) throw Exception(QStringLiteral("cannot watch for signals"));
    }
    int descriptor() const { return m_fd.get(); }

private:
    FileDescriptor m_fd;
};

// Waits up to `timeoutMs` (-1: no limit) for one of `fds`; the index of the first that is
// readable, -1 at the timeout.
int waitFor(std::initializer_list<int> fds, int timeoutMs) {
    std::vector<pollfd> polled;
    for (const int fd : fds)
        polled.push_back({fd, POLLIN, 0});
    for (;;) {
        const int ready = ::poll(polled.data(), polled.size(), timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return -1;
        for (size_t i = 0; i < polled.size(); ++i)
            if (polled[i].revents) return int(i);
    }
}

void record(const CommandLine& line) {
    const std::optional<RecordFormat> format = recordFormatForFileName(line.file);
    if (!format)
        throw Exception(QStringLiteral("unknown file type of '%1': use .mp4, .webm, .gif, .png "
                                       "or .apng")
                            .arg(line.file));
    // Frames from a Wayland compositor need its screen-cast stream; XWayland's root window
    // shows X programs alone.
    QString warning;
    if (portalChosen(&warning))
        throw Exception(QStringLiteral("recording needs an X11 session for now; in a Wayland "
                                       "session orv records nothing"));
    if (!warning.isEmpty()) std::fprintf(stderr, "orv: %s\n", qPrintable(warning));

    const TerminationSignals termination;
    DisplaySource source;
    const QRect rect = commandRegion(line, source.display());
    std::optional<StopSocket> stopSocket;
    try {
        stopSocket.emplace();
    } catch (const AnotherRecording&) {
        throw;
    } catch (const Exception& e) {
        // Without the socket only a signal ends it.
        std::fprintf(stderr, "orv: %s\n", qPrintable(e.message));
    }
    const int stopFd = stopSocket ? stopSocket->descriptor() : -1;

    AtomicFile file(line.file); // removed unless committed
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(
            QStringLiteral("Cannot create file %1: %2").arg(line.file, file.errorString()));
    const auto writeError = [&](const QString& reason) {
        return Exception(QStringLiteral("Cannot write file %1: %2").arg(line.file, reason));
    };
    std::unique_ptr<FrameEncoder> encoder;
    try {
        encoder = makeFrameEncoder(*format, file, rect.size(), line.fps, &writePng);
    } catch (const Exception& e) {
        throw writeError(e.message);
    }
    if (line.delayMs > 0 && waitFor({termination.descriptor(), stopFd}, line.delayMs) >= 0)
        throw Exception(QStringLiteral("stopped before the recording began"));

    const qint64 maxTicks =
        line.durationMs ? std::max<qint64>(1, (qint64(line.durationMs) * line.fps + 500) / 1000)
                        : 0;
    Recorder recorder(source, rect, line.fps, maxTicks, *encoder);
    FileDescriptor stopClient;
    for (;;) {
        const int ready =
            waitFor({recorder.endedDescriptor(), termination.descriptor(), stopFd}, -1);
        if (ready == 2) {
            stopClient.reset(stopSocket->acceptStop().release());
            if (stopClient.get() < 0) continue; // a stranger, or not a stop
        }
        break;
    }
    recorder.stop();
    try {
        const RecordingResult result = recorder.finish();
        if (!file.commit())
            throw file.renameFailed() ? Exception(QStringLiteral("Cannot create file %1: %2")
                                                      .arg(line.file, file.errorString()))
                                      : writeError(file.errorString());
        if (result.dropped > 0)
            std::fprintf(stderr,
                         "orv: %lld of %lld frames were dropped: this machine did not keep up "
                         "with %d frames per second at %d x %d\n",
                         static_cast<long long>(result.dropped),
                         static_cast<long long>(result.ticks), line.fps, rect.width(),
                         rect.height());
    } catch (const Exception& e) {
        const Exception error =
            e.message.startsWith(QLatin1String("Cannot ")) ? e : writeError(e.message);
        if (stopClient.get() >= 0) answerStop(stopClient, error.message);
        throw error;
    }
    if (stopClient.get() >= 0) answerStop(stopClient, {});
}

} // namespace

int runRecordCommand(const CommandLine& line) {
    return runCommand([&] { record(line); });
}

int runStopRecordingCommand() {
    return runCommand([] {
        const QString error = stopRunningRecording();
        if (!error.isEmpty())
            throw Exception(QStringLiteral("the recording failed: %1").arg(error));
    });
}

} // namespace orv
