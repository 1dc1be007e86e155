/*
 * Makes one portal call and turns its asynchronous answer into a return value. The Response signal
 * is subscribed to before the call is sent, and a local event loop then runs until the signal or a
 * timer ends it. The loop, the waiter and the subscription last for one portalRequest, so requests
 * share nothing but the bus.
 */
#include "wayland/PortalRequest.h"

#include "core/Exception.h"

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QEventLoop>
#include <QTimer>
#include <QUuid>

namespace orv {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

namespace {

const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Receives the portal's one Response signal for a request.
class ResponseWaiter : public QObject {
    Q_OBJECT
public:
    explicit ResponseWaiter(QEventLoop& loop) : m_loop(loop) {}
    std::optional<PortalResponse> response;

public slots:
    void onResponse(uint code, const QVariantMap& results) {
        response = PortalResponse{code, results};
        m_loop.quit();
    }

private:
    QEventLoop& m_loop;
};

} // namespace

std::optional<PortalResponse> portalRequest(QDBusConnection bus, QDBusMessage call,
                                            QVariantMap options, const QString& what, int callMs,
                                            int answerMs) {
    if (!bus.isConnected())
        throw Exception(
            QCoreApplication::translate("orv::PortalRequest",
                                        "Cannot capture the screen: there is no desktop session "
                                        "bus (%1)")
                .arg(bus.lastError().message()));
    // The request's object path is known before the call, so no answer can be missed.
    const QString token =
        QStringLiteral("orv") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    // The portal names the request after the caller's bus name without its colon and with dots as
    // underscores: ":1.42" becomes "1_42", and the path ends in "1_42/" and the token.
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString request =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);

    QEventLoop loop;
    ResponseWaiter waiter(loop);
    bus.connect(portalService, request, requestInterface, QStringLiteral("Response"), &waiter,
                SLOT(onResponse(uint, QVariantMap)));
    const auto disconnect = [&] {
        bus.disconnect(portalService, request, requestInterface, QStringLiteral("Response"),
                       &waiter, SLOT(onResponse(uint, QVariantMap)));
    };
    // The portal puts this token into the request's path, which makes it the path subscribed to
    // above.
    options.insert(QStringLiteral("handle_token"), token);
    call << options;
    // callMs limits only the wait for the call's own reply, the request's handle; the user's
    // answer has answerMs below.
    const QDBusReply<QDBusObjectPath> reply = bus.call(call, QDBus::Block, callMs);
    if (!reply.isValid()) {
        disconnect();
        throw Exception(
            QCoreApplication::translate("orv::PortalRequest",
                                        "Cannot capture the screen: no %1 portal answers (%2)")
                .arg(what, reply.error().message()));
    }
    if (!waiter.response) {
        // The timer ends the loop without setting a response, which is how a timeout differs from
        // an answer.
        QTimer::singleShot(answerMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    disconnect();
    if (!waiter.response)
        bus.call(QDBusMessage::createMethodCall(portalService, reply.value().path(),
                                                requestInterface, QStringLiteral("Close")),
                 QDBus::NoBlock);
    return waiter.response;
}

} // namespace orv

#include "PortalRequest.moc"
