/*
 * Records a screen region into a file without showing a window, and asks a running recording to
 * stop. record() settles the file type, picks the X11 or the portal source, opens the stop socket,
 * the file and the encoder, and then waits on descriptors until the recorder ends, a signal comes
 * or a stop request arrives. The file gets its final name only when the recording has finished
 * without an error, and a stop client is answered after that. Failures travel as exceptions to
 * runCommand(), which turns them into a line and an exit status.
 */
#include "app/RecordCommand.h"

#include "app/CaptureCommand.h"
#include "capture/ImageFiles.h"
#include "record/CastSource.h"
#include "record/DisplaySource.h"
#include "record/Recorder.h"
#include "record/StopSocket.h"
#include "settings/AtomicFile.h"
#include "wayland/PortalCapture.h"
#include "wayland/ScreenCast.h"
#include "wayland/SessionType.h"

#include <QCoreApplication>
#include <QDBusConnection>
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
    // Threads inherit the signal mask of the thread that starts them, so this has to run before
    // the first one. The mask is not put back: a second Ctrl+C while the file is being finished
    // does not kill the process.
    TerminationSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&set, signal);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        // The signals are blocked by now; one that was not would take its default action and end
        // the process instead of showing up here.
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
    // poll() skips a negative descriptor, so a caller may pass -1 for a missing one and the other
    // indexes stay the same.
    std::vector<pollfd> polled;
    for (const int fd : fds)
        polled.push_back({fd, POLLIN, 0});
    for (;;) {
        const int ready = ::poll(polled.data(), polled.size(), timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return -1;
        // The order of `fds` is a priority: when several are ready at once, the earliest wins.
        // Errors and hang-ups count as ready too.
        for (size_t i = 0; i < polled.size(); ++i)
            if (polled[i].revents) return int(i);
    }
}

// The desktop portal's screen cast, which the user may be asked for once; where there is
// none, or none to be had, nothing is recorded.
std::unique_ptr<ScreenCast> openScreenCast() {
    // Returns the exception without throwing it, so that the `throw` stands at the call and the
    // compiler sees that the path ends there.
    const auto refused = [](const QString& why) {
        return Exception(QStringLiteral("recording needs an X11 session or the desktop portal's "
                                        "screen cast; in this Wayland session orv records "
                                        "nothing (%1)")
                             .arg(why));
    };
    if (!screenCastAllowed()) throw refused(QStringLiteral("ORV_SCREEN_SOURCE=screenshot"));
    try {
        return std::make_unique<ScreenCast>(QDBusConnection::sessionBus(), restoreTokenPath());
    } catch (const Exception& e) {
        throw refused(e.message);
    }
}

void record(const CommandLine& line) {
    // Checked before anything is opened, so a mistyped extension costs the user no portal
    // question.
    const std::optional<RecordFormat> format = recordFormatForFileName(line.file);
    if (!format)
        throw Exception(QStringLiteral("unknown file type of '%1': use .mp4, .webm, .gif, .png "
                                       "or .apng")
                            .arg(line.file));
    QString warning;
    const bool portal = portalChosen(&warning);
    if (!warning.isEmpty()) std::fprintf(stderr, "orv: %s\n", qPrintable(warning));

    // Before any thread starts (the screen cast's among them), so that none takes a signal.
    const TerminationSignals termination;
    // Declared out here to outlive the branch that fills them. They are destroyed in reverse
    // order, so the cast's source goes before the cast it reads from, and the cast before the Qt
    // application.
    std::optional<DisplaySource> x11;
    std::optional<DisplayConnection> xwayland;
    std::optional<QCoreApplication> app; // for the portal's answers
    std::unique_ptr<ScreenCast> cast;
    std::optional<CastSource> castSource;
    ScreenSource* source = nullptr;
    QRect rect;
    if (portal) {
        // Frames from a Wayland compositor need its screen cast: XWayland's root window
        // shows X programs alone.
        xwayland.emplace();
        // The region is checked first, so a bad one fails before the user is asked to share a
        // screen.
        rect = commandRegion(line, *xwayland);
        // Static because Qt keeps references to argc and argv for the application's whole life,
        // which goes on after this block.
        static char name[] = "orv";
        static int argc = 1;
        static char* argv[] = {name, nullptr};
        app.emplace(argc, argv);
        cast = openScreenCast();
        // A cast that gives no area is taken to show the first screen. The region must lie wholly
        // inside, where commandRegion() is content with an overlap: on a 1920 x 1080 monitor at
        // 0,0 the region 1800,0,200,100 passes there and is refused here.
        const QRect area = cast->area().isNull() ? xwayland->screens().value(0) : cast->area();
        if (!area.contains(rect))
            throw Exception(QStringLiteral("the region %1,%2 %3 x %4 lies beyond the monitor "
                                           "the screen cast shows (%5,%6 %7 x %8)")
                                .arg(rect.x())
                                .arg(rect.y())
                                .arg(rect.width())
                                .arg(rect.height())
                                .arg(area.x())
                                .arg(area.y())
                                .arg(area.width())
                                .arg(area.height()));
        if (!cast->pointerHidden())
            std::fprintf(stderr, "orv: the compositor shows the pointer in the recording\n");
        castSource.emplace(*cast, rect);
        source = &*castSource;
    } else {
        x11.emplace();
        rect = commandRegion(line, x11->display());
        source = &*x11;
    }
    // Another recording ends this one before its file is opened; any other trouble with the socket
    // is printed and the recording goes on.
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
    // Made before the delay, so an encoder that cannot be set up is reported at once and not after
    // the wait.
    std::unique_ptr<FrameEncoder> encoder;
    try {
        encoder = makeFrameEncoder(*format, file, rect.size(), line.fps, &writePng);
    } catch (const Exception& e) {
        throw writeError(e.message);
    }
    // A signal or a stop during the delay counts as a failure, and the uncommitted file is
    // removed.
    if (line.delayMs > 0 && waitFor({termination.descriptor(), stopFd}, line.delayMs) >= 0)
        throw Exception(QStringLiteral("stopped before the recording began"));

    // The duration as a number of frames, rounded: 1500 ms at 15 fps is 22.5 and gives 23. 10 ms
    // at 30 fps would round to 0, which means no limit, so the least is 1. A day at 60 fps passes
    // through 5,184,000,000, hence the 64 bits.
    const qint64 maxTicks =
        line.durationMs ? std::max<qint64>(1, (qint64(line.durationMs) * line.fps + 500) / 1000)
                        : 0;
    Recorder recorder(*source, rect, line.fps, maxTicks, *encoder);
    FileDescriptor stopClient;
    for (;;) {
        // The results are positions in this list: 0 the recorder ended by itself, 1 a signal, 2
        // the stop socket.
        const int ready =
            waitFor({recorder.endedDescriptor(), termination.descriptor(), stopFd}, -1);
        if (ready == 2) {
            // The connection is kept open past the loop, because its answer has to wait for the
            // outcome of the file.
            stopClient.reset(stopSocket->acceptStop().release());
            if (stopClient.get() < 0) continue; // a stranger, or not a stop
        }
        break;
    }
    recorder.stop();
    try {
        const RecordingResult result = recorder.finish();
        // Committed before the client hears anything, so a reported success means that the file is
        // in place under its name.
        if (!file.commit())
            throw file.renameFailed() ? Exception(QStringLiteral("Cannot create file %1: %2")
                                                      .arg(line.file, file.errorString()))
                                      : writeError(file.errorString());
        // Dropped frames are a remark only: the file is kept and the exit status stays 0.
        if (result.dropped > 0)
            std::fprintf(stderr,
                         "orv: %lld of %lld frames were dropped: this machine did not keep up "
                         "with %d frames per second at %d x %d\n",
                         static_cast<long long>(result.dropped),
                         static_cast<long long>(result.ticks), line.fps, rect.width(),
                         rect.height());
    } catch (const Exception& e) {
        // Messages that already begin with "Cannot " pass unchanged; others get the file's name in
        // front, without a doubled prefix.
        const Exception error =
            e.message.startsWith(QLatin1String("Cannot ")) ? e : writeError(e.message);
        // The failure goes both ways: to the client that asked for the stop, and through the throw
        // to this command's own standard error.
        if (stopClient.get() >= 0) answerStop(stopClient, error.message);
        throw error;
    }
    // An empty message means success; runStopRecordingCommand() reads it the same way.
    if (stopClient.get() >= 0) answerStop(stopClient, {});
}

} // namespace

int runRecordCommand(const CommandLine& line) {
    return runCommand([&] { record(line); });
}

// Runs in a second process. A recording that failed makes this command fail as well, with status
// 1, so a script that stops it learns that the file is not there.
int runStopRecordingCommand() {
    return runCommand([] {
        const QString error = stopRunningRecording();
        if (!error.isEmpty())
            throw Exception(QStringLiteral("the recording failed: %1").arg(error));
    });
}

} // namespace orv
