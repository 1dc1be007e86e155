#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

namespace orv {

class ScreenCast;

// Captures in a Wayland session, through the desktop portal: from its screen cast, opened
// at the first capture and kept, where the portal offers one and the user allows it
// (unless ORV_SCREEN_SOURCE=screenshot), else from its Screenshot, a whole screenshot each
// time. The screen cast's restore token is kept beside the settings.
class PortalCapture {
public:
    PortalCapture();
    ~PortalCapture();
    PortalCapture(const PortalCapture&) = delete;
    PortalCapture& operator=(const PortalCapture&) = delete;

    // Opens the screen cast where it may serve and is not open yet (the user may be
    // asked), before the screen changes for a capture (the windows hide): the capture then
    // takes the first frame that shows the change.
    void prepare();
    // `rect` of XWayland's screen, which is `xScreen` large, in a new image of its size.
    // Throws Exception with a message for the user where neither way gives a picture.
    QImage grab(QSize xScreen, const QRect& rect);
    // Whether the last picture came from the screen cast.
    bool fromScreenCast() const { return m_lastFromCast; }
    // The screen cast, opened where it is not open yet (the user may be asked), for a
    // recording to share: the portal brings the user's choice back to one cast at a time,
    // so a second one would fail while this one is open. Throws ScreenCastUnavailable or
    // Exception, with the reason, where there is none.
    std::shared_ptr<ScreenCast> screenCast();

private:
    std::shared_ptr<ScreenCast> m_cast;
    bool m_castUnavailable = false; // missing or refused: not asked again in this run
    QString m_unavailableReason;
    quint64 m_framesBefore = 0; // the frames it had sent before the change
    bool m_lastFromCast = false;
};

// The file that keeps the screen cast's restore token: orv.restore-token in the
// settings' folder.
QString restoreTokenPath();

} // namespace orv
