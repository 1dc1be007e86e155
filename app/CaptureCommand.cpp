#include "app/CaptureCommand.h"

#include "app/Settings.h"
#include "capture/CaptureMath.h"
#include "capture/ImageFiles.h"
#include "frame/FrameGeometry.h"
#include "platform/ClipboardKeeper.h"
#include "platform/Error.h"
#include "platform/Screen.h"
#include "platform/ScreenGrabber.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <cstdio>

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
QRect storedHole() {
    const QRect d = DefaultFrameRect(platform::PrimaryScreenGeometry());
    QRect window = d;
    TRegistry reg;
    reg.RootKey = HKEY_LOCAL_MACHINE;
    if (reg.OpenKey(SettingsKey, false))
        window = QRect(ReadIntegerOr(reg, QStringLiteral("CropLeft"), d.x()),
                       ReadIntegerOr(reg, QStringLiteral("CropTop"), d.y()),
                       ReadIntegerOr(reg, QStringLiteral("CropWidth"), d.width()),
                       ReadIntegerOr(reg, QStringLiteral("CropHeight"), d.height()));
    return FrameWindowHole(window, platform::ScreenPixelsPerInch());
}

QRect captureRect(const CommandLine& line) {
    switch (line.region) {
    case CommandLine::Region::FullScreen:
        return CaptureRect(false, {}, platform::PrimaryScreenGeometry());
    case CommandLine::Region::Given:
        return line.given;
    case CommandLine::Region::Hole:
        break;
    }
    return CaptureRect(true, storedHole(), platform::PrimaryScreenGeometry());
}

bool onSomeScreen(const QRect& rect) {
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().intersects(rect)) return true;
    return false;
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
    if (line.delayMs > 0) QThread::msleep(line.delayMs);
    const QRect rect = captureRect(line);
    if (!onSomeScreen(rect))
        throw Exception(
            QStringLiteral("the region %1 lies outside every screen").arg(describe(rect)));
    const QImage shot = platform::GrabScreenRect(rect);
    if (format)
        SaveImageFile(shot, line.file, *format);
    else if (line.file == QLatin1String("-"))
        writeToStandardOutput(shot);
    if (line.clipboard) {
        QGuiApplication::clipboard()->setImage(shot);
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
    // No widgets, styles or fonts: a capture needs the screen and nothing else.
    static char name[] = "orv";
    int argc = 1;
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    try {
        capture(line);
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "orv: %s\n", qPrintable(e.Message));
        return 1;
    }
}
