#pragma once

#include <QAbstractNativeEventFilter>
#include <QFutureWatcher>
#include <QImage>
#include <QMimeData>
#include <functional>
#include <vector>
#include <xcb/xcb.h>

class QIODevice;

namespace orv {

// Writes a picture as an image file onto a device; throws when it cannot.
using ImageWriter = void (*)(const QImage& picture, QIODevice& out);

// A picture as the clipboard offers it. Its PNG form (image/png, and the
// application/x-qt-image that Qt offers as PNG) is written by `png` on a worker thread,
// begun at the first request for it and kept for the requests after. On X11 a request that
// comes before the file is ready is held and answered once it is, while the event loop goes
// on, so that a large capture never freezes the windows (one inside a MULTIPLE request
// waits for it). The other image types are Qt's.
// Made to be put on the clipboard, which owns it from then on.
class ClipboardPicture : public QMimeData, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    ClipboardPicture(const QImage& picture, ImageWriter png);
    ~ClipboardPicture() override;

signals:
    // After the program answered the wlroots window manager's request for the targets.
    void offerRead();

protected:
    // The PNG form once it is ready: a caller in this process waits for it.
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override;
    void encode() const; // starts the worker, once
    void answerHeld();   // hands the held requests back to Qt's clipboard, through the server
    friend void putOnClipboardThroughBridge(const QImage& picture, ImageWriter png,
                                            const std::function<void()>& showWindows);

    QImage m_picture;
    ImageWriter m_png;
    mutable bool m_started = false;
    mutable QFutureWatcher<QByteArray> m_encoding;
    xcb_connection_t* m_connection = nullptr; // off X11 nothing is held
    xcb_atom_t m_clipboard = XCB_NONE, m_pngTarget = XCB_NONE, m_qtImageTarget = XCB_NONE;
    xcb_atom_t m_targets = XCB_NONE;
    xcb_window_t m_bridge = XCB_NONE; // that window manager's, whose request offerRead follows
    std::vector<xcb_selection_request_event_t> m_held;
};

// Puts `picture` on the clipboard as a ClipboardPicture, and calls `showWindows` to bring
// the program's hidden windows back first: kwin takes the X clipboard into Wayland's only
// from the window it has active. A picture that the X server does not make the clipboard's
// throws Exception (with a message for the user) after the windows are back.
void putOnClipboard(const QImage& picture, ImageWriter png,
                    const std::function<void()>& showWindows);

// The same where wlroots' window manager for XWayland bridges the clipboards: it copies
// the X clipboard into Wayland's once it has read what the new owner offers, and a window
// it focuses before that read makes it take the clipboard back for the Wayland selection it
// had, which it then offers as this picture and asks of itself without end at the next
// paste. So the windows come back once it has read the offer (at most two seconds, running
// the event loop).
void putOnClipboardThroughBridge(const QImage& picture, ImageWriter png,
                                 const std::function<void()>& showWindows);

} // namespace orv
