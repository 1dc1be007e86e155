// The screen as GNOME's compositor shows it, for the tests' ground truth where grim cannot
// take it (mutter has no wlroots screen copy): gnome-shell's own screenshot, which it grants
// only to its screenshot tools, so this program takes the name of GNOME's own first. No
// flash, which a next screenshot would catch, and no pointer, as GNOME's portal takes it.
// Writes a PNG to standard output.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerService("org.gnome.Screenshot")) {
        std::fprintf(stderr, "cannot take the name of GNOME's screenshot tool\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("screen.png");
    QDBusInterface shell("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                         "org.gnome.Shell.Screenshot", bus);
    const QDBusMessage reply = shell.call("Screenshot", false, false, file);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "%s\n", qPrintable(reply.errorMessage()));
        return 1;
    }
    QFile png(file);
    if (!png.open(QIODevice::ReadOnly)) return 1;
    const QByteArray data = png.readAll();
    return fwrite(data.constData(), 1, size_t(data.size()), stdout) == size_t(data.size()) ? 0 : 1;
}
