#include "app/CaptureCommand.h"

#include "app/Settings.h"
#include "capture/CaptureMath.h"
#include "capture/ImageFiles.h"
#include "clipboard/ClipboardKeeper.h"
#include "clipboard/ClipboardPicture.h"
#include "core/Exception.h"
#include "frame/FrameGeometry.h"
#include "wayland/PortalCapture.h"
#include "wayland/SessionType.h"
#include "x11/DisplayConnection.h"
#include "x11/ScreenGrabber.h"
#include "x11/Xcb.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <new>
#include <optional>
#include <unistd.h>

namespace orv {

std::optional<ImageFormat> formatForFileName(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("png")) return ImageFormat::Png;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return ImageFormat::Jpeg;
    if (suffix == QLatin1String("bmp")) return ImageFormat::Bmp;
    return std::nullopt;
}

namespace {

// The hole as the program would capture it, from the frame's place as last stored. The
// store is only read: it is neither created nor written.
QRect storedHole(const QRect& primaryScreen, int ppi) {
    const FrameSettings f = loadSettings(primaryScreen).frame;
    return frameWindowHole(QRect(f.cropLeft, f.cropTop, f.cropWidth, f.cropHeight), ppi);
}

QRect regionToCapture(const CommandLine& line, const DisplayConnection& display,
                      const QList<QRect>& screens) {
    switch (line.region) {
    case CommandLine::Region::FullScreen:
        return captureRect(false, {}, screens.first());
    case CommandLine::Region::Given:
        return line.given;
    case CommandLine::Region::Hole:
        break;
    }
    return captureRect(true, storedHole(screens.first(), display.pixelsPerInch()), screens.first());
}

// While this lives a termination signal waits: a save ends whole (the new picture or the
// old file, and no temporary file beside it) before the signal ends the program.
class TerminationDeferred {
public:
    TerminationDeferred() {
        sigset_t termination;
        sigemptyset(&termination);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&termination, signal);
        pthread_sigmask(SIG_BLOCK, &termination, &m_previous);
    }
    ~TerminationDeferred() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    TerminationDeferred(const TerminationDeferred&) = delete;
    TerminationDeferred& operator=(const TerminationDeferred&) = delete;

private:
    sigset_t m_previous;
};

QString describe(const QRect& r) {
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void writeToStandardOutput(const QImage& shot) {
    // On the descriptor itself: through stdio a write that fails (a full disk, a file size
    // limit, a closed descriptor) would only show at a flush nobody checks.
    QFile out;
    if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered,
                  QFileDevice::DontCloseHandle))
        throw Exception(
            QStringLiteral("cannot write to standard output: %1").arg(out.errorString()));
    try {
        writePng(shot, out);
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("cannot write to standard output: %1").arg(e.message));
    }
}

void capture(const CommandLine& line) {
    std::optional<ImageFormat> format;
    if (!line.file.isEmpty() && line.file != QLatin1String("-")) {
        format = formatForFileName(line.file);
        if (!format)
            throw Exception(QStringLiteral("unknown file type of '%1': use .png, .jpg, .jpeg "
                                           "or .bmp")
                                .arg(line.file));
    }
    // The picture comes over a connection of our own: Qt's window system starts only for
    // the clipboard.
    const DisplayConnection display;
    // wlroots hands an X client's clipboard to Wayland programs only while an X window has
    // the focus, and this command shows none: its picture would reach X programs alone.
    if (line.clipboard && underWlrootsWindowManager(display.connection()))
        throw Exception(QStringLiteral(
            "under sway Wayland programs take the clipboard only from a focused window, and "
            "orv capture shows none: use Capture in orv's windows, or save to a file"));
    if (line.delayMs > 0) QThread::msleep(line.delayMs);
    const QRect rect = commandRegion(line, display);
    QRect desktop;
    for (const QRect& screen : display.screens())
        desktop |= screen;
    // Qt's application is made for the clipboard, and for the portal's answer.
    static char name[] = "orv";
    int argc = 1;
    char* argv[] = {name, nullptr};
    std::optional<QGuiApplication> app;
    QString warning;
    const bool portal = portalChosen(&warning);
    if (!warning.isEmpty()) std::fprintf(stderr, "orv: %s\n", qPrintable(warning));
    QImage shot;
    if (portal) {
        app.emplace(argc, argv);
        PortalCapture portalCapture;
        shot = portalCapture.grab(QSize(desktop.right() + 1, desktop.bottom() + 1), rect);
    } else {
        // Plain GetImage: a new shared segment costs more in page faults on both sides than
        // the copy through the socket, and one capture never gets to use it again.
        ScreenGrabber grabber(display.connection(), false);
        shot = grabber.grab(rect);
    }
    {
        const TerminationDeferred deferred;
        if (format)
            saveImageFile(shot, line.file, *format);
        else if (line.file == QLatin1String("-"))
            writeToStandardOutput(shot);
    }
    if (line.clipboard) {
        if (!app) app.emplace(argc, argv);
        QGuiApplication::clipboard()->setMimeData(new ClipboardPicture(shot, &writePng));
        keepClipboardAfterExit();
    }
}

} // namespace

QRect commandRegion(const CommandLine& line, const DisplayConnection& display) {
    const QList<QRect> screens = display.screens();
    const QRect rect = regionToCapture(line, display, screens);
    if (std::none_of(screens.begin(), screens.end(),
                     [&](const QRect& screen) { return screen.intersects(rect); }))
        throw Exception(
            QStringLiteral("the region %1 lies outside every screen").arg(describe(rect)));
    // A region larger than all the screens together shows nothing more than they do, and
    // its picture would take memory out of all proportion to them.
    QRect desktop;
    for (const QRect& screen : screens)
        desktop |= screen;
    if (rect.width() > desktop.width() || rect.height() > desktop.height())
        throw UsageError(QStringLiteral("the region %1 is larger than the screens (%2 x %3)")
                             .arg(describe(rect))
                             .arg(desktop.width())
                             .arg(desktop.height()));
    return rect;
}

int runCaptureCommand(const CommandLine& line) {
    return runCommand([&] { capture(line); });
}

int runCommand(const std::function<void()>& work) {
    // A script reads one line of ours on failure, not Qt's remarks about its set-up.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "orv: %s\n", qPrintable(text));
    });
    try {
        work();
        return 0;
    } catch (const UsageError& e) {
        std::fprintf(stderr, "orv: %s\n", qPrintable(e.message));
        return 2;
    } catch (const Exception& e) {
        // One line, whatever the file's name holds.
        std::fprintf(stderr, "orv: %s\n",
                     qPrintable(QString(e.message).replace(QChar(u'\n'), QStringLiteral("\\n"))));
        return 1;
    } catch (const std::bad_alloc&) {
        // Unwound: a save under way has removed its temporary file.
        std::fprintf(stderr, "orv: not enough memory for the capture\n");
        return 1;
    }
}

} // namespace orv
