#include "platform/ClipboardPicture.h"

#include "platform/Xcb.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QtConcurrent/QtConcurrentRun>
#include <cstring>
#include <exception>

namespace platform {

namespace {

const QString PngType = QStringLiteral("image/png");
const QString QtImageType = QStringLiteral("application/x-qt-image");

} // namespace

ClipboardPicture::ClipboardPicture(const QImage& picture, ImageWriter png)
    : Picture(picture), Png(png) {
    setImageData(picture);
    Connection = ProgramXConnection();
    if (!Connection) return;
    Clipboard = InternAtom(Connection, "CLIPBOARD");
    PngTarget = InternAtom(Connection, PngType.toLatin1().constData());
    QtImageTarget = InternAtom(Connection, QtImageType.toLatin1().constData());
    QObject::connect(&Encoding, &QFutureWatcher<QByteArray>::finished, this,
                     &ClipboardPicture::answerHeld);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

ClipboardPicture::~ClipboardPicture() {
    // Requests held for this picture go back to Qt, which answers them from what the
    // clipboard holds now. A running worker finishes on its own copy of the picture.
    if (!Connection) return;
    // At the application's end Qt deletes the clipboard's data after the application object.
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    answerHeld();
}

QVariant ClipboardPicture::retrieveData(const QString& mimeType, QMetaType type) const {
    if (type.id() != QMetaType::QByteArray || (mimeType != PngType && mimeType != QtImageType))
        return QMimeData::retrieveData(mimeType, type);
    encode();
    // Empty when the writer failed: Qt's own PNG writer tries then.
    return Encoding.future().result();
}

void ClipboardPicture::encode() const {
    if (Started) return;
    Started = true;
    Encoding.setFuture(QtConcurrent::run([picture = Picture, png = Png] {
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
    if (request->selection != Clipboard ||
        (request->target != PngTarget && request->target != QtImageTarget))
        return false;
    if (Started && Encoding.isFinished()) return false; // Qt serves it from retrieveData
    encode();
    Held.push_back(*request);
    return true;
}

void ClipboardPicture::answerHeld() {
    // Sent to the owner's own window, each comes back to this program as the same request
    // and reaches Qt's clipboard, which writes the property and notifies the requestor.
    for (const xcb_selection_request_event_t& request : Held) {
        char event[32] = {}; // the protocol's size of every event
        std::memcpy(event, &request, sizeof request);
        event[0] = XCB_SELECTION_REQUEST;
        xcb_send_event(Connection, 0, request.owner, XCB_EVENT_MASK_NO_EVENT, event);
    }
    if (!Held.empty()) xcb_flush(Connection);
    Held.clear();
}

} // namespace platform

#include "moc_ClipboardPicture.cpp"
