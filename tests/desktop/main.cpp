#include "app/Application.h"
#include "pictures/PictureDecoder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace orv;

// Desktop tests run on the private X server that the test fixture started.
int main(int argc, char** argv) {
    // The skins these tests load are decoded by this program in its decoder mode.
    if (isDecoderCall(argc, argv)) return runDecoder(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    const QString display = testDisplay();
    if (display.isEmpty()) {
        fprintf(stderr, "no test X server: run the desktop tests through ctest\n");
        return 1;
    }
    qputenv("DISPLAY", display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    Application app(argc, argv);
    return RUN_ALL_TESTS();
}
