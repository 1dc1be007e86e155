#include "app/CaptureCommand.h"

#include "app/Settings.h"
#include "capture/CaptureMath.h"
#include "capture/ImageFiles.h"
#include "clipboard/ClipboardKeeper.h"
#include "clipboard/ClipboardPicture.h"
#include "core/Exception.h"
#include "frame/FrameGeometry.h"
#include "wayland/PortalScreenshot.h"
#include "wayland/SessionType.h"
#include "x11/DisplayConnection.h"
#include "x11/ScreenGrabber.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <optional>

std::optional<ImageFormat> FormatForFileName(const QString& fileName) {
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
    const FrameSettings f = LoadSettings(primaryScreen).Frame;
    return FrameWindowHole(QRect(f.CropLeft, f.CropTop, f.CropWidth, f.CropHeight), ppi);
}

QRect captureRect(const CommandLine& line, const platform::DisplayConnection& display,
                  const QList<QRect>& screens) {
    switch (line.region) {
    case CommandLine::Region::FullScreen:
        return CaptureRect(false, {}, screens.first());
    case CommandLine::Region::Given:
        return line.given;
    case CommandLine::Region::Hole:
        break;
    }
    return CaptureRect(true, storedHole(screens.first(), display.pixelsPerInch()), screens.first());
}

QString describe(const QRect& r) {
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void writeToStandardOutput(const QImage& shot) {
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Exception(QStringLiteral("cannot write to standard output"));
    try {
        WritePng(shot, out);
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("cannot write to standard output: %1").arg(e.Message));
    }
}

void capture(const CommandLine& line) {
    std::optional<ImageFormat> format;
    if (!line.file.isEmpty() && line.file != QLatin1String("-")) {
        format = FormatForFileName(line.file);
        if (!format)
            throw Exception(QStringLiteral("unknown file type of '%1': use .png, .jpg, .jpeg "
                                           "or .bmp")
                                .arg(line.file));
    }
    // The picture comes over a connection of our own: Qt's window system starts only for
    // the clipboard.
    const platform::DisplayConnection display;
    if (line.delayMs > 0) QThread::msleep(line.delayMs);
    const QList<QRect> screens = display.screens();
    const QRect rect = captureRect(line, display, screens);
    if (std::none_of(screens.begin(), screens.end(),
                     [&](const QRect& screen) { return screen.intersects(rect); }))
        throw Exception(
            QStringLiteral("the region %1 lies outside every screen").arg(describe(rect)));
    // Qt's application is made for the clipboard, and for the portal's answer.
    static char name[] = "orv";
    int argc = 1;
    char* argv[] = {name, nullptr};
    std::optional<QGuiApplication> app;
    QString warning;
    const bool portal = platform::PortalChosen(&warning);
    if (!warning.isEmpty()) std::fprintf(stderr, "orv: %s\n", qPrintable(warning));
    QImage shot;
    if (portal) {
        app.emplace(argc, argv);
        QRect desktop;
        for (const QRect& screen : screens)
            desktop |= screen;
        shot = platform::CropDesktopPicture(platform::PortalScreenshot(),
                                            QSize(desktop.right() + 1, desktop.bottom() + 1), rect);
    } else {
        // Plain GetImage: a new shared segment costs more in page faults on both sides than
        // the copy through the socket, and one capture never gets to use it again.
        platform::ScreenGrabber grabber(display.connection(), false);
        shot = grabber.Grab(rect);
    }
    if (format)
        SaveImageFile(shot, line.file, *format);
    else if (line.file == QLatin1String("-"))
        writeToStandardOutput(shot);
    if (line.clipboard) {
        if (!app) app.emplace(argc, argv);
        QGuiApplication::clipboard()->setMimeData(new platform::ClipboardPicture(shot, &WritePng));
        platform::keepClipboardAfterExit();
    }
}

} // namespace

int RunCaptureCommand(const CommandLine& line) {
    // A script reads one line of ours on failure, not Qt's remarks about its set-up.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "orv: %s\n", qPrintable(text));
    });
    try {
        capture(line);
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "orv: %s\n", qPrintable(e.Message));
        return 1;
    }
}
