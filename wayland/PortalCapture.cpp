#include "wayland/PortalCapture.h"

#include "settings/ConfigPath.h"
#include "wayland/PortalScreenshot.h"
#include "wayland/ScreenCast.h"
#include "wayland/SessionType.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace orv {

namespace {
// How long a new stream's first frame may take, and a frame that shows a change on the
// screen. A stream that has sent none yet (kwin's, until the screen changes) leaves the
// capture to the screenshot.
constexpr int firstFrameMs = 200;
constexpr int settleMs = 40;
} // namespace

QString restoreTokenPath() {
    return configFilePath(QStringLiteral("orv.restore-token"));
}

PortalCapture::PortalCapture()
    : m_castUnavailable(!screenCastAllowed()),
      m_unavailableReason(m_castUnavailable ? QStringLiteral("ORV_SCREEN_SOURCE=screenshot")
                                            : QString()) {}

PortalCapture::~PortalCapture() = default;

void PortalCapture::prepare() {
    if (m_cast) {
        m_framesBefore = m_cast->frameCount();
        return;
    }
    if (m_castUnavailable) return;
    try {
        screenCast();
    } catch (const ScreenCastUnavailable&) {
    } catch (const Exception&) {
        // Tried again at the next capture; this one takes a screenshot.
    }
}

std::shared_ptr<ScreenCast> PortalCapture::screenCast() {
    if (m_cast) return m_cast;
    if (m_castUnavailable) throw ScreenCastUnavailable(m_unavailableReason);
    try {
        m_cast = std::make_shared<ScreenCast>(QDBusConnection::sessionBus(), restoreTokenPath());
        m_framesBefore = 0;
    } catch (const ScreenCastUnavailable& e) {
        m_castUnavailable = true;
        m_unavailableReason = e.message;
        throw;
    }
    return m_cast;
}

QImage PortalCapture::grab(QSize xScreen, const QRect& rect) {
    m_lastFromCast = false;
    if (!m_cast) prepare();
    if (m_cast) {
        // The stream shows one monitor; a rectangle beyond it needs the whole desktop.
        const QRect area = m_cast->area().isNull() ? QRect(QPoint(0, 0), xScreen) : m_cast->area();
        if (area.contains(rect)) {
            try {
                // The first frame that shows the change the capture made; where none
                // comes, the screen has not changed (a new stream: its first frame shows
                // it as it is).
                const std::optional<QImage> frame = m_cast->frameAfter(
                    m_framesBefore, m_framesBefore == 0 ? firstFrameMs : settleMs);
                if (frame) {
                    m_lastFromCast = true;
                    return cropDesktopPicture(*frame, area.size(),
                                              rect.translated(-area.topLeft()));
                }
                // A stream that shows no change serves no captures (kwin's virtual
                // screens send no frames): the screenshots serve the rest of the run.
                m_cast.reset();
                m_castUnavailable = true;
                m_unavailableReason = QCoreApplication::translate(
                    "orv::PortalCapture", "the screen cast shows no change on the screen");
            } catch (const Exception&) {
                m_cast.reset(); // ended: opened again at the next capture
            }
        }
    }
    return cropDesktopPicture(portalScreenshot(), xScreen, rect);
}

} // namespace orv
