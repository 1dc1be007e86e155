#pragma once

#include <QImage>
#include <QObject>
#include <QRect>

class QWidget;

namespace orv {

class DesktopSession;
class ScreenSource;

// What a capture needs of the capture frame: its window, and the hole it copies.
class FrameHole {
public:
    virtual QWidget* frameWidget() = 0;
    // The hole in screen coordinates (left, top, width, height).
    virtual QRect holeScreenRect() const = 0;

protected:
    ~FrameHole() = default;
};

// The capture: copies the frame's hole (or the whole primary screen while the frame is
// hidden) into the current capture, which it holds, and puts it on the clipboard.
class CaptureFlow : public QObject {
    Q_OBJECT
public:
    // `remote` is the remote control, which steps aside during the copy when asked.
    CaptureFlow(ScreenSource& screen, DesktopSession& session, FrameHole& frame, QWidget& remote);

    // The current capture: a black 102 x 77 picture before the first capture.
    const QImage& current() const { return m_current; }
    void setCurrent(const QImage& capture);

    // Takes one capture. Throws when the screen cannot be read; the current capture
    // and the clipboard then stay as they were.
    void run(bool hideRemote);
    // Puts the current capture on the clipboard again, as after the capture.
    void copyToClipboard();

signals:
    void captureChanged(const QImage& capture);

private:
    ScreenSource& m_screen;
    DesktopSession& m_session;
    FrameHole& m_frame;
    QWidget& m_remote;
    QImage m_current;
};

} // namespace orv
