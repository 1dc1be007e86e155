/*
 * Floats, sizes and places windows by sending sway text commands over its IPC socket and reading
 * back JSON. The free functions at the end ask swayIsPlacing() and then hand over to a single
 * SwayIpc, which queues a handler for each request and runs it when the reply arrives through Qt's
 * event loop. A new placement raises the window's generation number, and retries check it, so an
 * older placement gives way to a newer one. Frames learned on the way are kept for
 * swayFrameMargins().
 */
#include "wayland/Sway.h"

#include "wayland/SessionType.h"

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

namespace orv {

namespace {

using Placer = std::function<std::optional<QRect>(const QMargins& frame)>;

// Searches depth first, tiled children before floating ones; an empty object means the id was not
// found. A node without a number under "window" reads as 0, so `window` must not be 0.
QJsonObject findWindow(const QJsonObject& node, qint64 window) {
    if (node.value(QLatin1String("window")).toInteger() == window) return node;
    for (const char* list : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(QLatin1String(list)).toArray())
            if (const QJsonObject found = findWindow(child.toObject(), window); !found.isEmpty())
                return found;
    return {};
}

// A window's node gives its outer rectangle less the title bar ("rect"), the title bar
// ("deco_rect") and the client area within the rest ("window_rect").
QMargins frameOf(const QJsonObject& node) {
    auto rect = [&](const char* name) {
        const QJsonObject r = node.value(QLatin1String(name)).toObject();
        return QRect(r.value(QLatin1String("x")).toInt(), r.value(QLatin1String("y")).toInt(),
                     r.value(QLatin1String("width")).toInt(),
                     r.value(QLatin1String("height")).toInt());
    };
    const QRect below = rect("rect"), client = rect("window_rect");
    // With rect 404 by 302, a title bar 20 high and window_rect at 2,0 sized 400 by 300: left 2,
    // top 20 + 0 = 20, right 404 - 2 - 400 = 2, bottom 302 - 0 - 300 = 2.
    return QMargins(client.x(), rect("deco_rect").height() + client.y(),
                    below.width() - client.x() - client.width(),
                    below.height() - client.y() - client.height());
}

bool succeeded(const QByteArray& reply) {
    const QJsonArray results = QJsonDocument::fromJson(reply).array();
    // sway gives one result for each command in the list, and all must succeed; a reply that is
    // empty or does not parse counts as refused.
    bool done = !results.isEmpty();
    for (const auto& r : results)
        done = done && r.toObject().value(QLatin1String("success")).toBool();
    return done;
}

// One connection to sway's IPC socket for the program's requests. Replies come in the
// order of the requests; a placement sway refuses (the window is not yet its own) is
// sent again a little later.
class SwayIpc : public QObject {
public:
    static SwayIpc* instance() {
        // Built once, at the first call, and a null outcome is kept too, so later changes to
        // SWAYSOCK have no effect.
        static SwayIpc* ipc = [] {
            const QString path = qEnvironmentVariable("SWAYSOCK");
            return path.isEmpty() || !inWaylandSession() ? nullptr : new SwayIpc(path, qApp);
        }();
        return ipc;
    }

    // The latest placement of a window wins: one sway refused is sent again only while no
    // later one was asked for.
    void place(QWidget* window, const QRect& geometry) {
        send(window, geometry, nextGeneration(window), 0);
    }

    void placeShown(QWidget* window, const Placer& place) {
        take(window, nextGeneration(window), 0, place);
    }

    QMargins frame(const QWidget* window) const {
        const auto known = m_windows.constFind(window);
        if (known != m_windows.constEnd() && known->frame) return *known->frame;
        return window->windowFlags() & Qt::FramelessWindowHint ? QMargins()
                                                               : m_titledFrame.value_or(QMargins());
    }

private:
    enum : quint32 { RunCommand = 0, GetTree = 4 };
    using Reply = std::function<void(const QByteArray&)>;

    SwayIpc(const QString& path, QObject* parent) : QObject(parent) {
        connect(&m_socket, &QLocalSocket::readyRead, this, [this] { readReplies(); });
        m_socket.connectToServer(path);
        m_socket.waitForConnected(1000);
    }

    void request(quint32 type, const QByteArray& payload, Reply reply) {
        // Without a connection the request is dropped and `reply` never runs; a handler queued
        // here would be matched to the wrong answer.
        if (m_socket.state() != QLocalSocket::ConnectedState) return;
        QByteArray message("i3-ipc");
        const quint32 header[] = {quint32(payload.size()), type};
        message.append(reinterpret_cast<const char*>(header), sizeof header);
        message.append(payload);
        m_socket.write(message);
        m_socket.flush();
        m_pending.push_back(std::move(reply));
    }

    void readReplies() {
        m_buffer += m_socket.readAll();
        const int headerSize = 6 + 8;
        while (m_buffer.size() >= headerSize) {
            const quint32 length = qFromUnaligned<quint32>(m_buffer.constData() + 6);
            // A reply may come in pieces: one with a 20-byte payload needs 14 + 20 = 34 bytes, and
            // until then the buffer waits for the next readyRead.
            if (quint32(m_buffer.size()) < headerSize + length) return;
            const QByteArray payload = m_buffer.mid(headerSize, int(length));
            m_buffer.remove(0, headerSize + int(length));
            if (m_pending.empty()) continue;
            // Taken off the queue before it runs, since a handler may itself call request(), which
            // appends to the queue.
            const Reply reply = std::move(m_pending.front());
            m_pending.pop_front();
            reply(payload);
        }
    }

    int nextGeneration(QWidget* window) {
        // Connected once per window, at its first placement. The entry must go with the window, as
        // a later widget could get the same address.
        if (!m_windows.contains(window))
            connect(window, &QObject::destroyed, this,
                    [this, window] { m_windows.remove(window); });
        return ++m_windows[window].generation;
    }

    // A removed entry reads as generation 0, which matches no placement, since those count from 1.
    bool current(const QPointer<QWidget>& window, int generation) const {
        return window && window->isVisible() && m_windows.value(window).generation == generation;
    }

    // A window just mapped becomes sway's a moment later.
    void retry(const QPointer<QWidget>& window, int generation, int attempt,
               const std::function<void()>& again) {
        // With 20 ms before each of 100 retries, sway has at least two seconds to take the window
        // before the placement is given up.
        if (attempt >= 100) return;
        QTimer::singleShot(20, this, [this, window, generation, again] {
            if (current(window, generation)) again();
        });
    }

    void send(QWidget* window, const QRect& geometry, int generation, int attempt) {
        // For window 7 at 10,20 and 300 by 200 this builds "[id=7] floating enable, resize set
        // width 300 px height 200 px, move absolute position 10 20"; the id applies to the whole
        // comma-separated list.
        QString command = QStringLiteral("[id=%1] floating enable").arg(window->winId());
        // Resized before it is put in place.
        if (!geometry.isEmpty())
            command += QStringLiteral(", resize set width %1 px height %2 px")
                           .arg(geometry.width())
                           .arg(geometry.height());
        command +=
            QStringLiteral(", move absolute position %1 %2").arg(geometry.x()).arg(geometry.y());
        const QPointer<QWidget> w(window);
        request(RunCommand, command.toUtf8(), [=, this](const QByteArray& reply) {
            if (!succeeded(reply))
                retry(w, generation, attempt,
                      [=, this] { send(w, geometry, generation, attempt + 1); });
        });
    }

    // Floats the window once sway has it, learns the frame sway put around it, and then
    // places it.
    void take(QWidget* window, int generation, int attempt, const Placer& place) {
        const QPointer<QWidget> w(window);
        const qint64 id = qint64(window->winId());
        const auto again = [=, this] { take(w, generation, attempt + 1, place); };
        request(RunCommand, QStringLiteral("[id=%1] floating enable").arg(id).toUtf8(),
                [=, this](const QByteArray& reply) {
                    if (!succeeded(reply)) return retry(w, generation, attempt, again);
                    request(GetTree, {}, [=, this](const QByteArray& tree) {
                        // While the tree was on its way the window may have been destroyed, hidden
                        // or placed anew.
                        if (!current(w, generation)) return;
                        const QJsonObject node =
                            findWindow(QJsonDocument::fromJson(tree).object(), id);
                        if (node.isEmpty()) return retry(w, generation, attempt, again);
                        const QMargins frame = frameOf(node);
                        m_windows[w].frame = frame;
                        // Only a window with a title bar updates the shared guess; a frameless one
                        // would spoil it for the titled windows that frame() answers for before
                        // they are placed.
                        if (!(w->windowFlags() & Qt::FramelessWindowHint)) m_titledFrame = frame;
                        // Same generation, so a later placement still wins, but a fresh count of
                        // retries.
                        if (const std::optional<QRect> outer = place(frame))
                            send(w, *outer, generation, 0);
                    });
                });
    }

    struct WindowState {
        int generation = 0;
        std::optional<QMargins> frame; // sway's around it when it was last placed
    };
    QLocalSocket m_socket;
    QByteArray m_buffer;
    std::deque<Reply> m_pending;
    QHash<const QWidget*, WindowState> m_windows;
    std::optional<QMargins> m_titledFrame;
};

} // namespace

bool swayIsPlacing() {
    // The platform test comes first, so nothing connects unless Qt runs on xcb; the first call
    // past it may block for up to a second.
    return QGuiApplication::platformName() == QLatin1String("xcb") && SwayIpc::instance();
}

bool placeThroughSway(QWidget* window, QPoint topLeft, QSize size) {
    if (!swayIsPlacing()) return false;
    // A default QSize is -1 by -1, which makes the rectangle empty: send() then leaves out the
    // resize but still uses its corner.
    SwayIpc::instance()->place(window, QRect(topLeft, size));
    return true;
}

bool placeShownThroughSway(QWidget* window,
                           std::function<std::optional<QRect>(const QMargins& frame)> place) {
    if (!swayIsPlacing()) return false;
    SwayIpc::instance()->placeShown(window, place);
    return true;
}

std::optional<QMargins> swayFrameMargins(const QWidget* window) {
    if (!swayIsPlacing()) return std::nullopt;
    return SwayIpc::instance()->frame(window);
}

} // namespace orv
