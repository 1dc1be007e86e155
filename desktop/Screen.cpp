#include "desktop/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace platform {

QRect PrimaryScreenGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QRect AvailableAreaAt(QPoint point) {
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

int ScreenPixelsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

int ScaleToPpi(int v, int ppi) {
    return int(std::lround(double(v) * ppi / 96));
}

QRect ScaleToPpi(const QRect& r, int ppi) {
    return QRect(ScaleToPpi(r.x(), ppi), ScaleToPpi(r.y(), ppi), ScaleToPpi(r.width(), ppi),
                 ScaleToPpi(r.height(), ppi));
}

} // namespace platform
