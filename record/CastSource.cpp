#include "record/CastSource.h"

#include "core/Exception.h"
#include "wayland/PortalScreenshot.h"
#include "wayland/ScreenCast.h"

#include <chrono>

namespace orv {

namespace {
// mutter sends a frame as soon as the stream runs; one that has sent none by then sends
// none until the screen changes, and a recording cannot wait for that.
constexpr auto firstFrameWait = std::chrono::seconds(3);
} // namespace

CastSource::CastSource(ScreenCast& cast, const QRect& rect) : m_cast(cast), m_rect(rect) {
    const QRect area = cast.area();
    const auto cut = [this, area](const QImage& frame) {
        return cropDesktopPicture(frame, area.isNull() ? frame.size() : area.size(),
                                  m_rect.translated(-area.topLeft()));
    };
    m_cast.setFrameHandler([this, cut](const MappedFrame& mapped) {
        // Borrowed, not copied: the pixels stay mapped only during the call.
        QImage region = cut(QImage(mapped.bits, mapped.size.width(), mapped.size.height(),
                                   mapped.stride, mapped.format));
        std::lock_guard lock(m_mutex);
        m_latest = std::move(region);
        m_arrived.notify_all();
    });
    // The frame that came before the handler (mutter's first, of a screen that has not
    // changed since) is the screen as it is now.
    if (const std::optional<QImage> last = m_cast.frameAfter(0, 0)) {
        QImage region = cut(*last);
        std::lock_guard lock(m_mutex);
        if (m_latest.isNull()) m_latest = std::move(region);
    }
}

CastSource::~CastSource() {
    m_cast.setFrameHandler({}); // waits for a frame being handled
}

QImage CastSource::grab(const QRect& rect) {
    Q_ASSERT(rect == m_rect);
    std::unique_lock lock(m_mutex);
    if (!m_arrived.wait_for(lock, firstFrameWait, [this] { return !m_latest.isNull(); }))
        throw Exception(QStringLiteral("the screen cast sends no frames"));
    return m_latest;
}

} // namespace orv
