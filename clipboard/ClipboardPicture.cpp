#include "clipboard/ClipboardPicture.h"

#include "core/Exception.h"
#include "x11/Xcb.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <cstring>
#include <exception>

namespace orv {

namespace {

const QString pngType = QStringLiteral("image/png");
const QString qtImageType = QStringLiteral("application/x-qt-image");

// The longest wait for the wlroots window manager to read the offer; a window manager without
// a seat yet never asks.
constexpr int bridgeTimeoutMs = 2000;

} // namespace

ClipboardPicture::ClipboardPicture(const QImage& picture, ImageWriter png)
    : m_picture(picture), m_png(png) {
    setImageData(picture);
    m_connection = programXConnection();
    if (!m_connection) return;
    m_clipboard = internAtom(m_connection, "CLIPBOARD");
    m_pngTarget = internAtom(m_connection, pngType.toLatin1().constData());
    m_qtImageTarget = internAtom(m_connection, qtImageType.toLatin1().constData());
    m_targets = internAtom(m_connection, "TARGETS");
    QObject::connect(&m_encoding, &QFutureWatcher<QByteArray>::finished, this,
                     &ClipboardPicture::answerHeld);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

ClipboardPicture::~ClipboardPicture() {
    // Requests held for this picture go back to Qt, which answers them from what the
    // clipboard holds now. A running worker finishes on its own copy of the picture.
    if (!m_connection) return;
    // At the application's end Qt deletes the clipboard's data after the application object.
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    answerHeld();
}

QVariant ClipboardPicture::retrieveData(const QString& mimeType, QMetaType type) const {
    if (type.id() != QMetaType::QByteArray || (mimeType != pngType && mimeType != qtImageType))
        return QMimeData::retrieveData(mimeType, type);
    encode();
    // Empty when the writer failed: Qt's own PNG writer tries then.
    return m_encoding.future().result();
}

void ClipboardPicture::encode() const {
    if (m_started) return;
    m_started = true;
    m_encoding.setFuture(QtConcurrent::run([picture = m_picture, png = m_png] {
        QByteArray file;
        QBuffer out(&file);
        out.open(QIODevice::WriteOnly);
        try {
            png(picture, out);
        } catch (const std::exception&) {
            return QByteArray();
        }
        return file;
    }));
}

bool ClipboardPicture::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST) return false;
    const auto* request = static_cast<const xcb_selection_request_event_t*>(message);
    if (request->selection != m_clipboard) return false;
    if (request->target == m_targets) {
        // Qt answers it once this returns; the signal comes after that answer.
        if (m_bridge != XCB_NONE && request->requestor == m_bridge)
            QMetaObject::invokeMethod(this, &ClipboardPicture::offerRead, Qt::QueuedConnection);
        return false;
    }
    if (request->target != m_pngTarget && request->target != m_qtImageTarget) return false;
    if (m_started && m_encoding.isFinished()) return false; // Qt serves it from retrieveData
    encode();
    m_held.push_back(*request);
    return true;
}

void ClipboardPicture::answerHeld() {
    // Sent to the owner's own window, each comes back to this program as the same request
    // and reaches Qt's clipboard, which writes the property and notifies the requestor.
    for (const xcb_selection_request_event_t& request : m_held) {
        char event[32] = {}; // the protocol's size of every event
        std::memcpy(event, &request, sizeof request);
        event[0] = XCB_SELECTION_REQUEST;
        xcb_send_event(m_connection, 0, request.owner, XCB_EVENT_MASK_NO_EVENT, event);
    }
    if (!m_held.empty()) xcb_flush(m_connection);
    m_held.clear();
}

void putOnClipboard(const QImage& picture, ImageWriter png,
                    const std::function<void()>& showWindows) {
    showWindows();
    auto* data = new ClipboardPicture(picture, png);
    QGuiApplication::clipboard()->setMimeData(data);
    // Qt keeps the picture also when the X server did not make it the owner.
    if (QGuiApplication::clipboard()->mimeData() != data)
        throw Exception(QCoreApplication::translate(
            "orv::ClipboardPicture", "The capture could not be put on the clipboard: "
                                     "another program holds it. Capture again to copy "
                                     "it."));
}

void putOnClipboardThroughBridge(const QImage& picture, ImageWriter png,
                                 const std::function<void()>& showWindows) {
    QPointer<ClipboardPicture> data = new ClipboardPicture(picture, png);
    // The manager's one window owns the clipboard manager's selection too, and asks for
    // the targets.
    xcb_connection_t* c = data->m_connection;
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        c, xcb_get_selection_owner(c, internAtom(c, "CLIPBOARD_MANAGER")), nullptr);
    data->m_bridge = owner ? owner->owner : XCB_NONE;
    free(owner);
    const bool wait = data->m_bridge != XCB_NONE;
    QGuiApplication::clipboard()->setMimeData(data);
    if (wait && data) {
        QEventLoop loop;
        QObject::connect(data, &ClipboardPicture::offerRead, &loop, &QEventLoop::quit);
        QObject::connect(data, &QObject::destroyed, &loop, &QEventLoop::quit); // taken meanwhile
        QTimer::singleShot(bridgeTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    showWindows();
}

} // namespace orv

#include "moc_ClipboardPicture.cpp"
