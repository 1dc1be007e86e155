#pragma once

#include <QImage>
#include <QObject>
#include <QRect>

class QWidget;

namespace platform {
class ScreenSource;
}

// What a capture needs of the capture frame: its window, and the hole it copies.
class CaptureFrame {
public:
    virtual QWidget* frameWidget() = 0;
    // The hole in screen coordinates (left, top, width, height).
    virtual QRect HoleScreenRect() const = 0;

protected:
    ~CaptureFrame() = default;
};

// The capture: copies the frame's hole (or the whole primary screen while the frame is
// hidden) into the current capture, which it holds, and puts it on the clipboard.
class CaptureFlow : public QObject {
    Q_OBJECT
public:
    // `remote` is the remote control, which steps aside during the copy when asked.
    CaptureFlow(platform::ScreenSource& screen, CaptureFrame& frame, QWidget& remote);

    // The current capture: a black 102 x 77 picture before the first capture.
    const QImage& current() const { return Current; }
    void setCurrent(const QImage& capture);

    // sbRecordClick's work. Throws when the screen cannot be read; the current capture
    // and the clipboard then stay as they were.
    void run(bool hideRemote);

signals:
    void captureChanged(const QImage& capture);

private:
    platform::ScreenSource& Screen;
    CaptureFrame& Frame;
    QWidget& Remote;
    QImage Current;
};
