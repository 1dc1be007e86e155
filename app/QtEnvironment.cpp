#include "app/QtEnvironment.h"

#include <QByteArray>

namespace orv {

void prepareQtEnvironment() {
    // One Qt unit is one screen pixel: the rulers, the capture and the stored places count
    // screen pixels, whatever scaling the desktop asks of Qt.
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                             "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_USE_PHYSICAL_DPI"})
        qunsetenv(name);
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_QPA_PLATFORM", "xcb"); // under Wayland too, through XWayland
}

} // namespace orv
