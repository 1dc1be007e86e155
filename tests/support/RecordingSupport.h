#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <atomic>
#include <thread>
#include <xcb/xcb.h>

namespace orv {

// A recording as real decoders read it: Pillow for GIF and animated PNG, ffmpeg for MP4
// and WebM.
struct DecodedRecording {
    QString error;          // what the decoder said, when it could not read the file
    QList<QImage> frames;   // each as shown, Format_RGB32
    QList<int> durationsMs; // each frame's, as the file times it
    int totalMs = 0;
    QString loop; // GIF and PNG: "0" for forever
};
DecodedRecording decodeRecording(const QString& file);

// The pictures of a test animation: state `k` differs from every other in every pixel's
// blue, and holds gradients a palette cannot hold exactly.
QImage animationState(QSize size, int k);
// The state from `first` to `last` a decoded frame shows: the one nearest to it on
// average; -1 when it is near none (off by more than `tolerance` per channel on average).
int stateShown(const QImage& frame, int first, int last, double tolerance);

// A window that shows a counter changing at a known rate: state k of animationState from
// k / rate seconds after its start, drawn on the X display `display` (an override-redirect
// window: no window manager moves it) on a connection and a thread of its own.
class CounterWindow {
public:
    CounterWindow(const QString& display, const QRect& place, int rate);
    ~CounterWindow();
    CounterWindow(const CounterWindow&) = delete;
    CounterWindow& operator=(const CounterWindow&) = delete;
    // The state on the screen now.
    int shown() const { return m_shown; }
    // To the bottom of the stack, beneath the windows that came later: the window manager
    // stacks only its own.
    void lower();

private:
    void sync();
    void draw(int k);

    QRect m_place;
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_window = 0;
    xcb_gcontext_t m_gc = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_shown{0};
    std::thread m_thread;
};

} // namespace orv
