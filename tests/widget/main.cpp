#include "app/Application.h"
#include "pictures/PictureDecoder.h"

#include <gtest/gtest.h>

using namespace orv;

// The program's own application object, so that events run under its error guard.
int main(int argc, char** argv) {
    // The skins these tests load are decoded by this program in its decoder mode.
    if (isDecoderCall(argc, argv)) return runDecoder(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    Application app(argc, argv);
    return RUN_ALL_TESTS();
}
