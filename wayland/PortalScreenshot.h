#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QRect>
#include <QSize>

namespace orv {

// The whole desktop from the desktop portal's Screenshot, without asking the user. On a
// Wayland session this is the one way to see native windows and the desktop itself.
// Throws Exception with a message for the user when no portal answers in time, the user
// or the portal refuses, or the picture cannot be read.
QImage portalScreenshot(int timeoutMs = 10000);
// The same through another bus than the session's.
QImage portalScreenshot(QDBusConnection bus, int timeoutMs);

// The part of a picture of the whole desktop that shows `rect` of the X screen, which is
// `xScreen` large: with output scaling the picture is larger than the X screen, and its
// pixels are mapped by the ratio of the sizes. The result is rect's size; what lies
// outside the picture is black.
QImage cropDesktopPicture(const QImage& desktop, QSize xScreen, const QRect& rect);

} // namespace orv
