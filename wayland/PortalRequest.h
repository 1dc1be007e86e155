#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace orv {

extern const QString portalService;
extern const QString portalPath;

// The answer of a portal request: its Response signal's code (0 done, 1 refused by the
// user, 2 failed otherwise) and results.
struct PortalResponse {
    uint code = 2;
    QVariantMap results;
};

// Calls a portal method that answers through a Request object, and waits up to
// `answerMs` for its Response signal, dispatching events meanwhile. `call` is the method
// call without its options; `options` get the request's handle_token. Throws
// Exception("Cannot capture the screen: ...") when the call fails: `what` names the portal
// in the message. No answer in time gives nullopt (the request is closed).
std::optional<PortalResponse> portalRequest(QDBusConnection bus, QDBusMessage call,
                                            QVariantMap options, const QString& what, int callMs,
                                            int answerMs);

} // namespace orv
