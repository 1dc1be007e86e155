// A desktop portal for the tests of the portal's client: it offers the Screenshot
// interface on the session bus and answers as told.
//   orv_fake_portal answer CODE [URI]   the Response signal with CODE (and the uri) after
//                                       the call's reply
//   orv_fake_portal early CODE [URI]    the same signal before the reply
//   orv_fake_portal silent              no Response at all
//   orv_fake_portal write CODE FROM TO  at the call, copies the file FROM to TO, as a portal
//                                       writes the screenshot it makes, then answers as
//                                       `answer` with TO's uri
// Prints "ready" once the portal's name is its own.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QTimer>
#include <QUrl>
#include <cstdio>

namespace {

class ScreenshotPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public:
    QString Mode;
    uint Code = 0;
    QString Uri;
    QString From; // write: the picture the portal "takes"

public slots:
    QDBusObjectPath Screenshot(const QString&, const QVariantMap& options) {
        QString sender = message().service().mid(1);
        sender.replace(u'.', u'_');
        const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                                   .arg(sender, options.value("handle_token").toString());
        QVariantMap results;
        if (Mode == QLatin1String("write")) {
            const QString to = QUrl(Uri).toLocalFile();
            QFile::remove(to);
            QFile::copy(From, to);
        }
        if (!Uri.isEmpty()) results.insert(QStringLiteral("uri"), Uri);
        QDBusMessage response = QDBusMessage::createSignal(
            handle, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << Code << results;
        if (Mode == QLatin1String("early")) {
            connection().send(response);
        } else if (Mode == QLatin1String("answer") || Mode == QLatin1String("write")) {
            QDBusConnection bus = connection();
            QTimer::singleShot(50, this, [bus, response]() mutable { bus.send(response); });
        }
        return QDBusObjectPath(handle);
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) return 2;
    ScreenshotPortal portal;
    portal.Mode = QString::fromLocal8Bit(argv[1]);
    if (argc > 2) portal.Code = QString::fromLocal8Bit(argv[2]).toUInt();
    if (portal.Mode == QLatin1String("write") && argc > 4) {
        portal.From = QString::fromLocal8Bit(argv[3]);
        portal.Uri = QUrl::fromLocalFile(QString::fromLocal8Bit(argv[4])).toString();
    } else if (argc > 3) {
        portal.Uri = QString::fromLocal8Bit(argv[3]);
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "the portal's name is taken\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "FakePortal.moc"
