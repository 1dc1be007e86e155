#include "tests/wayland/WaylandSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace orv;

// The tests of the Wayland session run on its XWayland display, where the program runs.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    const QString display = sessionEnvironment().value(QStringLiteral("DISPLAY"));
    if (display.isEmpty() && sessionUnavailable().isEmpty()) {
        fprintf(stderr, "no Wayland session: run the Wayland tests through ctest\n");
        return 1;
    }
    // Where sway cannot run, each test says so and skips; no display is needed for that.
    qputenv("QT_QPA_PLATFORM", display.isEmpty() ? "offscreen" : "xcb");
    if (!display.isEmpty()) qputenv("DISPLAY", display.toLocal8Bit());
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
