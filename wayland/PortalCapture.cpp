#include "wayland/PortalCapture.h"

#include "settings/ConfigPath.h"
#include "wayland/PortalScreenshot.h"
#include "wayland/ScreenCast.h"
#include "wayland/SessionType.h"

#include <QDBusConnection>
#include <utility>

namespace orv {

namespace {
// How long a new stream's first frame may take, and a running stream's frame after a
// change on the screen. A stream that has sent none yet (kwin's, until the screen changes)
// leaves the capture to the screenshot.
constexpr int firstFrameMs = 200;
constexpr int settleMs = 40;
} // namespace

QString restoreTokenPath() {
    return configFilePath(QStringLiteral("orv.restore-token"));
}

PortalCapture::PortalCapture() : m_castUnavailable(!screenCastAllowed()) {}

PortalCapture::~PortalCapture() = default;

QImage PortalCapture::grab(QSize xScreen, const QRect& rect) {
    m_lastFromCast = false;
    if (!m_cast && !m_castUnavailable) {
        try {
            m_cast =
                std::make_unique<ScreenCast>(QDBusConnection::sessionBus(), restoreTokenPath());
            m_castFresh = true;
        } catch (const ScreenCastUnavailable&) {
            m_castUnavailable = true;
        } catch (const Exception&) {
            // Tried again at the next capture; this one takes a screenshot.
        }
    }
    if (m_cast) {
        // The stream shows one monitor; a rectangle beyond it needs the whole desktop.
        const QRect area = m_cast->area().isNull() ? QRect(QPoint(0, 0), xScreen) : m_cast->area();
        if (area.contains(rect)) {
            try {
                // A new stream's first frame shows the screen as it is; a running one's
                // newest frame, unless the change that a capture makes (the windows
                // hidden) is still on its way.
                const std::optional<QImage> frame =
                    m_cast->nextFrame(std::exchange(m_castFresh, false) ? firstFrameMs : settleMs);
                if (frame) {
                    m_lastFromCast = true;
                    return cropDesktopPicture(*frame, area.size(),
                                              rect.translated(-area.topLeft()));
                }
            } catch (const Exception&) {
                m_cast.reset(); // ended: opened again at the next capture
            }
        }
    }
    return cropDesktopPicture(portalScreenshot(), xScreen, rect);
}

} // namespace orv
