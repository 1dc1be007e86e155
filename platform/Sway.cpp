#include "platform/Sway.h"

#include "platform/SessionType.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtEndian>
#include <deque>

namespace platform {

namespace {

// One connection to sway's IPC socket for the program's commands. Replies come in the
// order of the commands; a placement sway refuses (the window is not yet its own) is
// sent again a little later.
class SwayIpc : public QObject {
public:
    static SwayIpc* instance() {
        // Decided at the first call and kept, null included, so later changes to the environment
        // have no effect. The application object must exist by then, as it becomes the parent.
        static SwayIpc* ipc = [] {
            const QString path = qEnvironmentVariable("SWAYSOCK");
            return path.isEmpty() || !InWaylandSession() ? nullptr : new SwayIpc(path, qApp);
        }();
        return ipc;
    }

    // The latest placement of a window wins: one sway refused is sent again only while no
    // later one was asked for.
    void place(QWidget* window, const QRect& geometry) {
        send(window, geometry, ++Generation[window], 0);
    }

private:
    SwayIpc(const QString& path, QObject* parent) : QObject(parent) {
        connect(&Socket, &QLocalSocket::readyRead, this, [this] { readReplies(); });
        Socket.connectToServer(path);
        // Blocks for at most a second so that the first request finds the socket connected;
        // request() drops whatever is asked while it is not, and its callback never runs.
        Socket.waitForConnected(1000);
    }

    void send(QWidget* window, const QRect& geometry, int generation, int attempt) {
        if (Socket.state() != QLocalSocket::ConnectedState) return;
        QString command = QStringLiteral("[id=%1] floating enable").arg(window->winId());
        // Resized before it is put in place.
        if (!geometry.isEmpty())
            command += QStringLiteral(", resize set width %1 px height %2 px")
                           .arg(geometry.width())
                           .arg(geometry.height());
        command +=
            QStringLiteral(", move absolute position %1 %2").arg(geometry.x()).arg(geometry.y());
        const QByteArray payload = command.toUtf8();
        QByteArray message("i3-ipc");
        const quint32 header[] = {quint32(payload.size()), 0}; // RUN_COMMAND
        message.append(reinterpret_cast<const char*>(header), sizeof header);
        message.append(payload);
        Socket.write(message);
        Socket.flush();
        Pending.push_back({window, geometry, generation, attempt});
    }

    void readReplies() {
        Buffer += Socket.readAll();
        const int headerSize = 6 + 8;
        while (Buffer.size() >= headerSize) {
            const quint32 length = qFromUnaligned<quint32>(Buffer.constData() + 6);
            if (quint32(Buffer.size()) < headerSize + length) return;
            const QJsonArray results =
                QJsonDocument::fromJson(Buffer.mid(headerSize, int(length))).array();
            Buffer.remove(0, headerSize + int(length));
            if (Pending.empty()) continue;
            const Placement p = Pending.front();
            Pending.pop_front();
            bool done = !results.isEmpty();
            for (const auto& r : results)
                done = done && r.toObject().value(QLatin1String("success")).toBool();
            // A window just mapped becomes sway's a moment later.
            if (!done && p.Attempt < 100)
                QTimer::singleShot(20, this, [this, p] {
                    if (p.Window && p.Window->isVisible() &&
                        Generation.value(p.Window) == p.Generation)
                        send(p.Window, p.Geometry, p.Generation, p.Attempt + 1);
                });
        }
    }

    struct Placement {
        QPointer<QWidget> Window;
        QRect Geometry; // an empty size keeps the size
        int Generation;
        int Attempt;
    };
    QLocalSocket Socket;
    QByteArray Buffer;
    std::deque<Placement> Pending;
    QHash<const QWidget*, int> Generation;
};

} // namespace

bool SwayIsPlacing() {
    // The platform is tested first, so that no connection to sway is opened when Qt does not run
    // on X.
    return QGuiApplication::platformName() == QLatin1String("xcb") && SwayIpc::instance();
}

bool PlaceThroughSway(QWidget* window, QPoint topLeft, QSize size) {
    if (!SwayIsPlacing()) return false;
    SwayIpc::instance()->place(window, QRect(topLeft, size));
    return true;
}

} // namespace platform
