#pragma once

#include "x11/ScreenGrabber.h"

#include <QImage>
#include <QRect>
#include <condition_variable>
#include <mutex>

namespace orv {

class ScreenCast;

// `rect` of XWayland's screen from a compositor's screen cast. The compositor sends a
// frame only when the screen changes, so each grab gives the region of the latest one,
// however often the recorder asks: a still screen is recorded as still. The region is cut
// out on the stream's thread as each frame comes, so only the region is copied.
class CastSource : public ScreenSource {
public:
    // `rect` must lie in the cast's monitor (cast.area()). The cast must outlive the source.
    CastSource(ScreenCast& cast, const QRect& rect);
    ~CastSource() override;
    CastSource(const CastSource&) = delete;
    CastSource& operator=(const CastSource&) = delete;

    // The region as the latest frame shows it; waits for the first frame. `rect` must be
    // the source's own. Throws Exception where no frame comes.
    QImage grab(const QRect& rect) override;

private:
    ScreenCast& m_cast;
    const QRect m_rect;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    QImage m_latest; // replaced, never written into: the encoder may hold the last one
};

} // namespace orv
