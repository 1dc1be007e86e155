#pragma once

#include <QImage>
#include <QRect>
#include <memory>
#include <optional>

struct xcb_connection_t;

namespace orv {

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
    // its size; whatever lies outside the root window comes black. Throws Exception when
    // the screen cannot be read or the image cannot be made.
    QImage grab(const QRect& rect);
    // Whether captures go through shared memory.
    bool usesShm() const;

private:
    struct State;
    std::unique_ptr<State> d;
};

// Where captures come from: the screen pixels of a rectangle in screen coordinates, in a
// new image of its size. Throws Exception when the screen cannot be read.
class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    // Readies the source before a capture hides the program's windows: a screen cast
    // opened now sees that change come, where the compositor sends frames only on changes.
    virtual void prepare() {}
    virtual QImage grab(const QRect& rect) = 0;
};

// The X server's screen, through a grabber made at the first capture (when the
// application's X connection exists) and kept for the later ones.
class X11ScreenSource : public ScreenSource {
public:
    QImage grab(const QRect& rect) override;
    ScreenGrabber& grabber();

private:
    std::optional<ScreenGrabber> m_grabber;
};

} // namespace orv
