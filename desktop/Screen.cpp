/*
 * Reads screen geometry and density from Qt, with fixed values where there is no screen, and
 * scales lengths.
 */
#include "desktop/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace orv {

QRect primaryScreenGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QRect availableAreaAt(QPoint point) {
    const QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

int screenPixelsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

int scaleToPpi(int v, int ppi) {
    // Computed in double, so the product cannot overflow int: 5 at 144 gives 7.5, hence 8.
    return int(std::lround(double(v) * ppi / 96));
}

QRect scaleToPpi(const QRect& r, int ppi) {
    // Rounding each value can shift the far edge: at 144, x 1 with width 1 becomes 2 and 2.
    return QRect(scaleToPpi(r.x(), ppi), scaleToPpi(r.y(), ppi), scaleToPpi(r.width(), ppi),
                 scaleToPpi(r.height(), ppi));
}

} // namespace orv
