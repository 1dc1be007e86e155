// The screen as the compositor shows it, for the tests' ground truth where grim cannot take
// it (no wlroots screen copy): writes a PNG to standard output. The argument names the
// desktop:
//   gnome  gnome-shell's own screenshot, which it grants only to its screenshot tools: this
//          program takes the name of GNOME's own first. No flash, which a next screenshot
//          would catch, and no pointer, as GNOME's portal takes it.
//   kde    kwin's, which it grants to the programs whose desktop entry asks for it (the
//          tests' session gives this program one); with the pointer, as KDE's portal takes
//          it.
#include <QBuffer>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusUnixFileDescriptor>
#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <unistd.h>

namespace {

bool failed(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage) return false;
    std::fprintf(stderr, "%s\n", qPrintable(reply.errorMessage()));
    return true;
}

QImage gnome() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerService("org.gnome.Screenshot")) return {};
    QTemporaryDir dir;
    const QString file = dir.filePath("screen.png");
    QDBusInterface shell("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                         "org.gnome.Shell.Screenshot", bus);
    if (failed(shell.call("Screenshot", false, false, file))) return {};
    return QImage(file);
}

QImage kde() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    QDBusInterface kwin("org.kde.KWin", "/Screenshot", "org.kde.kwin.Screenshot");
    // Into the pipe, the pointer included, in the output's own pixels.
    const QDBusMessage reply =
        kwin.call("screenshotFullscreen", QVariant::fromValue(QDBusUnixFileDescriptor(pipeFds[1])),
                  true, true);
    close(pipeFds[1]);
    QFile pipe;
    pipe.open(pipeFds[0], QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (failed(reply)) return {};
    // kwin streams the picture as Qt 5 does.
    QDataStream in(pipe.readAll());
    in.setVersion(QDataStream::Qt_5_15);
    QImage image;
    in >> image;
    return image;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString desktop = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QImage image = desktop == "gnome" ? gnome() : desktop == "kde" ? kde() : QImage();
    if (image.isNull()) return 1;
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    return fwrite(png.data().constData(), 1, size_t(png.size()), stdout) == size_t(png.size()) ? 0
                                                                                               : 1;
}
