#pragma once

#include "core/Exception.h"

#include <QDBusConnection>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace orv {

// The desktop's portal has no screen cast, or the user or the portal refused one: the
// caller takes its pictures another way.
class ScreenCastUnavailable : public Exception {
public:
    using Exception::Exception;
};

// One frame as the compositor sent it: its pixels stay mapped only during the call that
// hands it over.
struct MappedFrame {
    const uchar* bits = nullptr;
    QSize size;
    int stride = 0;
    QImage::Format format = QImage::Format_RGB32; // RGB32 or RGBX8888
};

// The desktop's monitor as a PipeWire stream from the desktop portal's ScreenCast,
// without the pointer where the compositor can leave it out. The user is asked at most
// once ever: the portal's restore token, kept in `tokenFile`, brings the same choice back
// without a question at the next opening, in this process or another.
//
//   ScreenCast cast(QDBusConnection::sessionBus(), tokenFile); // may ask the user
//   const quint64 seen = cast.frameCount();
//   ...                                                        // the screen changes
//   std::optional<QImage> shot = cast.frameAfter(seen, 40);    // whole monitor, RGB32
//
// A recorder takes every frame on the stream's own thread instead (setFrameHandler).
class ScreenCast {
public:
    // Opens the portal's session, waits for the user's choice where the desktop asks for
    // one, and connects to the stream (it runs on a thread of its own from then on). Throws
    // ScreenCastUnavailable where the portal offers no screen cast or it is refused, Exception
    // where the stream cannot be had.
    ScreenCast(QDBusConnection bus, const QString& tokenFile);
    ~ScreenCast();
    ScreenCast(const ScreenCast&) = delete;
    ScreenCast& operator=(const ScreenCast&) = delete;

    // Where the monitor lies in the compositor's logical coordinates, which are XWayland's
    // screen coordinates; null where the portal does not say.
    QRect area() const;
    // Whether the compositor leaves the pointer out of the frames.
    bool pointerHidden() const;

    // How many frames the compositor has sent so far. It sends one only when the screen
    // changes (kwin sends none before the first change; mutter one at the start).
    quint64 frameCount() const;
    // The monitor in the last frame sent, in a new image of the frame's size (RGB32), once
    // more than `count` frames have come: waits up to `waitMs` for that, and gives the last
    // one then (the screen has not changed since); nullopt where none has come. Throws
    // Exception when the stream has ended.
    std::optional<QImage> frameAfter(quint64 count, int waitMs);
    // The next frame, or within `settleMs` the last one: frameAfter(frameCount(), ...).
    std::optional<QImage> nextFrame(int settleMs);

    // Calls `handler` on the stream's thread with each frame as it comes (none: stop). The
    // handler must return quickly and must not call back into this object.
    void setFrameHandler(std::function<void(const MappedFrame&)> handler);

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace orv
