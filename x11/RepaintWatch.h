#pragma once

#include <QRect>

struct xcb_connection_t;

namespace orv {

// Watches a part of the screen for drawing, through the X server's damage reports on the
// root window, on a connection of its own. Made before a window goes away, it tells when
// what the window covered has been drawn again: by the server (the desktop's background),
// by the programs beneath (on their expose events) or by a compositor (its next frames).
class RepaintWatch {
public:
    // Watches `area` (root coordinates) from now on. Without the damage extension it
    // watches nothing, and waitUntilDrawn waits its limit.
    explicit RepaintWatch(const QRect& area);
    ~RepaintWatch();
    RepaintWatch(const RepaintWatch&) = delete;
    RepaintWatch& operator=(const RepaintWatch&) = delete;

    // Returns once drawing in the area has begun and then stood still for `quietMs`, or
    // after `limitMs` in all.
    void waitUntilDrawn(int quietMs, int limitMs);

private:
    QRect m_area;
    xcb_connection_t* m_c = nullptr;
    uint32_t m_damage = 0;
    uint8_t m_firstEvent = 0;
};

} // namespace orv
