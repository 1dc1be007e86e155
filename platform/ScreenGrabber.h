#pragma once

#include <QImage>
#include <QRect>
#include <functional>
#include <memory>

struct xcb_connection_t;

namespace platform {

// Copies screen pixels from the X server into images of the screen's own format
// (Format_RGB32 at depth 24). Uses MIT-SHM GetImage into shared segments that are kept
// for later captures when the server offers it, plain GetImage otherwise. A grabber
// belongs to the running QGuiApplication and its X connection.
class ScreenGrabber {
public:
    // `allowShm` false always takes the plain GetImage path.
    explicit ScreenGrabber(bool allowShm = true);
    // A grabber on another connection to the display of $DISPLAY, which must outlive it
    // and every image it made.
    explicit ScreenGrabber(xcb_connection_t* connection, bool allowShm = true);
    ~ScreenGrabber();
    ScreenGrabber(const ScreenGrabber&) = delete;
    ScreenGrabber& operator=(const ScreenGrabber&) = delete;

    // The screen pixels of `rect` (screen coordinates, at least 1 x 1) in a new image of
    // its size; whatever lies outside the root window comes black. Raises Exception when
    // the screen cannot be read or the image cannot be made.
    QImage Grab(const QRect& rect);
    // Whether captures go through shared memory.
    bool UsesShm() const;

    // The program's grabber, made at first use.
    static ScreenGrabber& Instance();

private:
    struct State;
    std::unique_ptr<State> d;
};

// The program's screen copy: ScreenGrabber::Instance().Grab(rect), or the source that
// setScreenSource installed.
QImage GrabScreenRect(const QRect& rect);

// Puts another source of screen pixels behind GrabScreenRect, for tests without an X
// server; an empty function restores the real screen.
using ScreenSource = std::function<QImage(const QRect&)>;
void setScreenSource(ScreenSource source);

} // namespace platform
