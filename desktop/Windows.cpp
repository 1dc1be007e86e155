/*
 * Tests the display named by DISPLAY with a short-lived XCB connection.
 */
#include "desktop/Windows.h"

#include <QByteArray>
#include <xcb/xcb.h>

namespace orv {

bool canConnectToDisplay(QString& tried) {
    const QByteArray display = qgetenv("DISPLAY");
    tried = display.isEmpty() ? QStringLiteral("DISPLAY is not set")
                              : QStringLiteral("DISPLAY=%1").arg(QString::fromLocal8Bit(display));
    if (display.isEmpty()) return false;
    xcb_connection_t* c = xcb_connect(display.constData(), nullptr);
    // `xcb_connect` returns a connection object even on failure, so the error is queried and the
    // object released either way.
    const bool ok = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return ok;
}

} // namespace orv
