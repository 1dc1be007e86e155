#include "pictures/PictureDecoder.h"

#include <gtest/gtest.h>

using namespace orv;

int main(int argc, char** argv) {
    // The pictures these tests load are decoded by this program in its decoder mode.
    if (isDecoderCall(argc, argv)) return runDecoder(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
