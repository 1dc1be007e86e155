#include "pictures/PictureDecoder.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The pictures these tests load are decoded by this program in its decoder mode.
    if (platform::IsDecoderCall(argc, argv)) return platform::RunDecoder(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
