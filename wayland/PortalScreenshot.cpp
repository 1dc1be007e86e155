#include "wayland/PortalScreenshot.h"

#include "core/Descriptor.h"
#include "core/Exception.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// Receives the portal's one Response signal for a request.
class ResponseWaiter : public QObject {
    Q_OBJECT
public:
    explicit ResponseWaiter(QEventLoop& loop) : m_loop(loop) {}
    bool answered = false;
    uint code = 2;
    QVariantMap results;

public slots:
    void onResponse(uint responseCode, const QVariantMap& responseResults) {
        answered = true;
        code = responseCode;
        results = responseResults;
        m_loop.quit();
    }

private:
    QEventLoop& m_loop;
};

Exception failure(const QString& why) {
    return Exception(
        QCoreApplication::translate("orv::PortalScreenshot", "Cannot capture the screen: %1")
            .arg(why));
}

// The portal writes the picture to a file. Only a regular file is read, opened without
// blocking (a FIFO in its place would hold the capture for ever), and no larger than a
// screenshot of the largest screens can be.
constexpr qint64 maxPictureFileBytes = qint64(512) << 20;

std::optional<QByteArray> readPictureFile(const QString& path) {
    const FileDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > maxPictureFileBytes)
        return std::nullopt;
    QByteArray data(qsizetype(st.st_size), Qt::Uninitialized);
    if (!readAll(fd.get(), data.data(), size_t(data.size()))) return std::nullopt;
    return data;
}

// A picture file that is the portal's copy for us: a regular file of this user's (not a
// link) whose real place, links resolved, is in a temporary folder (or a folder of its
// own in there). Only that is ours to remove.
bool isTemporaryCopy(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
        return false;
    const QString file = QFileInfo(path).canonicalFilePath();
    for (const QString& temp :
         {QDir::tempPath(), QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)}) {
        const QString folder = temp.isEmpty() ? QString() : QFileInfo(temp).canonicalFilePath();
        if (!folder.isEmpty() && !file.isEmpty() && file.startsWith(folder + u'/')) return true;
    }
    return false;
}

} // namespace

QImage portalScreenshot(int timeoutMs) {
    return portalScreenshot(QDBusConnection::sessionBus(), timeoutMs);
}

QImage portalScreenshot(QDBusConnection bus, int timeoutMs) {
    if (!bus.isConnected())
        throw failure(QCoreApplication::translate("orv::PortalScreenshot",
                                                  "there is no desktop session bus (%1)")
                          .arg(bus.lastError().message()));

    // The request's object path is known before the call, so no answer can be missed.
    const QString token =
        QStringLiteral("orv") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString request =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);

    QEventLoop loop;
    ResponseWaiter waiter(loop);
    bus.connect(portalService, request, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Response"), &waiter, SLOT(onResponse(uint, QVariantMap)));

    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.portal.Screenshot"),
        QStringLiteral("Screenshot"));
    call << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("interactive"), false}};
    const QDBusReply<QDBusObjectPath> reply = bus.call(call, QDBus::Block, timeoutMs);
    if (!reply.isValid()) {
        bus.disconnect(portalService, request, QStringLiteral("org.freedesktop.portal.Request"),
                       QStringLiteral("Response"), &waiter, SLOT(onResponse(uint, QVariantMap)));
        throw failure(QCoreApplication::translate("orv::PortalScreenshot",
                                                  "no screenshot portal answers (%1)")
                          .arg(reply.error().message()));
    }
    if (!waiter.answered) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    bus.disconnect(portalService, request, QStringLiteral("org.freedesktop.portal.Request"),
                   QStringLiteral("Response"), &waiter, SLOT(onResponse(uint, QVariantMap)));
    if (!waiter.answered)
        throw failure(QCoreApplication::translate("orv::PortalScreenshot",
                                                  "the screenshot portal did not answer"));
    if (waiter.code == 1)
        throw failure(
            QCoreApplication::translate("orv::PortalScreenshot", "the screenshot was refused"));
    if (waiter.code != 0)
        throw failure(
            QCoreApplication::translate("orv::PortalScreenshot", "the screenshot portal failed"));

    const QString path = QUrl(waiter.results.value(QStringLiteral("uri")).toString()).toLocalFile();
    if (path.isEmpty())
        throw failure(QCoreApplication::translate("orv::PortalScreenshot",
                                                  "the screenshot portal gave no picture"));
    const std::optional<QByteArray> file = readPictureFile(path);
    if (isTemporaryCopy(path)) QFile::remove(path);
    if (!file)
        throw failure(QCoreApplication::translate("orv::PortalScreenshot",
                                                  "the screenshot portal gave no picture"));
    const QImage picture = QImage::fromData(*file);
    if (picture.isNull())
        throw failure(QCoreApplication::translate("orv::PortalScreenshot",
                                                  "the portal's picture cannot be read"));
    return picture.convertToFormat(QImage::Format_RGB32);
}

QImage cropDesktopPicture(const QImage& desktop, QSize xScreen, const QRect& rect) {
    QImage result(rect.size(), QImage::Format_RGB32);
    result.fill(Qt::black);
    if (xScreen.isEmpty() || desktop.isNull()) return result;
    const double sx = double(desktop.width()) / xScreen.width();
    const double sy = double(desktop.height()) / xScreen.height();
    // What of `rect` the picture covers, in X screen pixels.
    const QRect covered = rect & QRect(QPoint(0, 0), xScreen);
    if (covered.isEmpty()) return result;
    const QRectF source(covered.x() * sx, covered.y() * sy, covered.width() * sx,
                        covered.height() * sy);
    QPainter p(&result);
    // An unscaled picture is copied pixel for pixel; a scaled one is averaged down.
    p.setRenderHint(QPainter::SmoothPixmapTransform, sx != 1 || sy != 1);
    p.drawImage(QRectF(covered.translated(-rect.topLeft())), desktop, source);
    return result;
}

} // namespace orv

#include "PortalScreenshot.moc"
