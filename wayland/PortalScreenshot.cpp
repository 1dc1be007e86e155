#include "wayland/PortalScreenshot.h"

#include "core/Descriptor.h"
#include "core/Exception.h"
#include "wayland/PortalRequest.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

// How long a capture waits for the user to answer a question of the desktop.
constexpr int questionMs = 120000;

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
// link, not linked elsewhere) that the portal made for this request (born after
// `requested`, where the file system keeps a birth time, else last written after it), or
// whose real place, links resolved, is in a temporary folder. Only that is ours to remove:
// a portal that writes into the user's own folders (KDE's, into ~/Pictures) would
// otherwise leave a whole screenshot there at every capture.
bool isOurCopy(const QString& path, const struct timespec& requested) {
    struct statx st {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW,
                STATX_TYPE | STATX_UID | STATX_NLINK | STATX_BTIME | STATX_MTIME, &st) != 0 ||
        !S_ISREG(st.stx_mode) || st.stx_uid != ::geteuid() || st.stx_nlink != 1)
        return false;
    const struct statx_timestamp made = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_mtime;
    if (made.tv_sec > requested.tv_sec ||
        (made.tv_sec == requested.tv_sec && long(made.tv_nsec) >= requested.tv_nsec))
        return true;
    const QString file = QFileInfo(path).canonicalFilePath();
    for (const QString& temp :
         {QDir::tempPath(), QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)}) {
        const QString folder = temp.isEmpty() ? QString() : QFileInfo(temp).canonicalFilePath();
        if (!folder.isEmpty() && !file.isEmpty() && file.startsWith(folder + u'/')) return true;
    }
    return false;
}

// The moment before a request, as the file system stamps files: its coarse clock may lag
// the fine one by a tick.
struct timespec fileClockNow() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

// Whether the portal may put a question to the user before the screenshot (GNOME's
// "Allow Applications to Take Screenshots?"): the desktop keeps a permission store and it
// does not yet let programs take screenshots. The capture then waits for the answer.
bool mayAskFirst(QDBusConnection& bus) {
    QDBusMessage lookup = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.impl.portal.PermissionStore"),
        QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"),
        QStringLiteral("org.freedesktop.impl.portal.PermissionStore"), QStringLiteral("Lookup"));
    lookup << QStringLiteral("screenshot") << QStringLiteral("screenshot");
    const QDBusMessage reply = bus.call(lookup, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") &&
               reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.NoReply");
    if (reply.arguments().isEmpty()) return true;
    QMap<QString, QStringList> table;
    reply.arguments().first().value<QDBusArgument>() >> table;
    return !table.value(QString()).contains(QStringLiteral("yes"));
}

} // namespace

QImage portalScreenshot(int timeoutMs) {
    return portalScreenshot(QDBusConnection::sessionBus(), timeoutMs);
}

QImage portalScreenshot(QDBusConnection bus, int timeoutMs) {
    const int answerMs =
        bus.isConnected() && mayAskFirst(bus) ? std::max(timeoutMs, questionMs) : timeoutMs;
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.portal.Screenshot"),
        QStringLiteral("Screenshot"));
    call << QString();
    const struct timespec requested = fileClockNow();
    const std::optional<PortalResponse> response =
        portalRequest(bus, call, {{QStringLiteral("interactive"), false}},
                      QStringLiteral("screenshot"), timeoutMs, answerMs);
    if (!response) {
        if (answerMs > timeoutMs)
            throw failure(QCoreApplication::translate(
                "orv::PortalScreenshot", "the desktop's question whether orv may take "
                                         "screenshots was not answered; capture again to "
                                         "answer it"));
        throw failure(QCoreApplication::translate("orv::PortalScreenshot",
                                                  "the screenshot portal did not answer"));
    }
    if (response->code == 1)
        throw failure(
            QCoreApplication::translate("orv::PortalScreenshot", "the screenshot was refused"));
    if (response->code != 0)
        throw failure(
            QCoreApplication::translate("orv::PortalScreenshot", "the screenshot portal failed"));

    const QString path =
        QUrl(response->results.value(QStringLiteral("uri")).toString()).toLocalFile();
    if (path.isEmpty())
        throw failure(QCoreApplication::translate("orv::PortalScreenshot",
                                                  "the screenshot portal gave no picture"));
    const std::optional<QByteArray> file = readPictureFile(path);
    if (isOurCopy(path, requested)) QFile::remove(path);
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
