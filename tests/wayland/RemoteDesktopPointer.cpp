// A pointer for a headless GNOME session, which has no input devices: mutter's remote
// desktop session, told over D-Bus, so that the compositor itself routes the events as a
// mouse's. The same commands on standard input as the virtual pointer's:
//   move X Y     the pointer to (X, Y) of the monitor, in steps of at most 8 pixels along
//                the way, with no pause between them
//   down N, up N press or release button N (1 left, 2 middle, 3 right)
//   sync         answers "ok" once mutter has had everything before it
// Absolute moves need a screen cast of the monitor in the same session, which maps them:
// the virtual pointer's arguments (the screen's size) are not needed. Prints "ok" once the
// session runs; it ends with this program's connection.
#include "MouseSteps.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QSocketNotifier>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

const QString Service = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString CastService = QStringLiteral("org.gnome.Mutter.ScreenCast");

bool fail(const QString& what, const QDBusError& error) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(what), qPrintable(error.message()));
    return false;
}

class Pointer {
public:
    bool start() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QDBusInterface desktop(Service, "/org/gnome/Mutter/RemoteDesktop",
                               "org.gnome.Mutter.RemoteDesktop", bus);
        const QDBusReply<QDBusObjectPath> session = desktop.call("CreateSession");
        if (!session.isValid()) return fail("no remote desktop session", session.error());
        Session = std::make_unique<QDBusInterface>(Service, session.value().path(),
                                                   "org.gnome.Mutter.RemoteDesktop.Session", bus);
        QDBusInterface cast(CastService, "/org/gnome/Mutter/ScreenCast",
                            "org.gnome.Mutter.ScreenCast", bus);
        const QDBusReply<QDBusObjectPath> castSession =
            cast.call("CreateSession",
                      QVariantMap{{"remote-desktop-session-id", Session->property("SessionId")}});
        if (!castSession.isValid()) return fail("no screen cast session", castSession.error());
        QDBusInterface castIt(CastService, castSession.value().path(),
                              "org.gnome.Mutter.ScreenCast.Session", bus);
        const QDBusReply<QDBusObjectPath> stream =
            castIt.call("RecordMonitor", QString(), QVariantMap());
        if (!stream.isValid()) return fail("no screen cast of the monitor", stream.error());
        Stream = stream.value().path();
        const QDBusMessage started = Session->call("Start");
        if (started.type() == QDBusMessage::ErrorMessage)
            return fail("the remote desktop session did not start", QDBusError(started));
        return true;
    }

    void command(const QString& line) {
        QString text = line;
        QTextStream in(&text);
        QString word;
        in >> word;
        if (word == "move") {
            long x = 0, y = 0;
            in >> x >> y;
            mouseSteps(AtX, AtY, x, y, [this](long sx, long sy) {
                const QDBusMessage m =
                    Session->call("NotifyPointerMotionAbsolute", Stream, double(sx), double(sy));
                if (m.type() == QDBusMessage::ErrorMessage) fail("move", QDBusError(m));
            });
            AtX = x;
            AtY = y;
        } else if (word == "down" || word == "up") {
            int n = 1;
            in >> n;
            // The kernel's codes: BTN_LEFT, BTN_RIGHT, BTN_MIDDLE.
            const QDBusMessage m = Session->call("NotifyPointerButton",
                                                 n == 3   ? 0x111
                                                 : n == 2 ? 0x112
                                                          : 0x110,
                                                 word == "down");
            if (m.type() == QDBusMessage::ErrorMessage) fail("button", QDBusError(m));
        } else if (word == "sync") {
            // Each call above had its answer.
            std::printf("ok\n");
            std::fflush(stdout);
        }
    }

private:
    std::unique_ptr<QDBusInterface> Session;
    QString Stream;          // its object path, which the calls take as a string
    long AtX = -1, AtY = -1; // unknown until the first move, which jumps
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Pointer pointer;
    if (!pointer.start()) return 1;
    std::printf("ok\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, got);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1))
            pointer.command(QString::fromLatin1(pending.left(end)));
    });
    return app.exec();
}
