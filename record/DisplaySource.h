#pragma once

#include "x11/DisplayConnection.h"
#include "x11/ScreenGrabber.h"

namespace orv {

// The X server's pixels on a connection of the recording's own (its grab thread shares it
// with no one), through shared segments reused from frame to frame.
class DisplaySource : public ScreenSource {
public:
    DisplaySource() : m_grabber(m_display.connection()) {}
    QImage grab(const QRect& rect) override { return m_grabber.grab(rect); }
    const DisplayConnection& display() const { return m_display; }

private:
    DisplayConnection m_display;
    ScreenGrabber m_grabber;
};

} // namespace orv
