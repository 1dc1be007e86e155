#include "wayland/PortalScreenshot.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace orv {

TEST(PortalScreenshot, AnUnscaledDesktopIsCroppedPixelForPixelWithBlackOutside) {
    const QImage desktop = distinctPixels({1280, 800});
    struct Case {
        QRect rect;
        QRect inside; // the part of rect on the picture, in rect's own coordinates
    } cases[] = {
        {{272, 208, 480, 352}, {0, 0, 480, 352}},
        {{0, 0, 1280, 800}, {0, 0, 1280, 800}},
        {{-20, -10, 50, 40}, {20, 10, 30, 30}},
        {{1270, 790, 30, 20}, {0, 0, 10, 10}},
        {{1, 1, 1, 1}, {0, 0, 1, 1}},
        {{2000, 0, 10, 10}, {}},
    };
    for (const Case& c : cases) {
        const QImage got = cropDesktopPicture(desktop, {1280, 800}, c.rect);
        ASSERT_EQ(got.size(), c.rect.size());
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) {
                const QRgb want = c.inside.contains(x, y)
                                      ? desktop.pixel(c.rect.topLeft() + QPoint(x, y))
                                      : qRgb(0, 0, 0);
                ASSERT_EQ(got.pixel(x, y), want) << "at " << x << "," << y;
            }
    }
}

// With output scaling the portal's picture holds more pixels than the X screen.
TEST(PortalScreenshot, AScaledDesktopIsMappedByTheRatioOfTheSizes) {
    QImage desktop(2560, 1600, QImage::Format_RGB32);
    desktop.fill(Qt::white);
    // A 100 x 50 red block at X screen (200, 100): (400, 200) 200 x 100 in the picture.
    for (int y = 200; y < 300; ++y)
        for (int x = 400; x < 600; ++x)
            desktop.setPixel(x, y, qRgb(255, 0, 0));
    const QImage got = cropDesktopPicture(desktop, {1280, 800}, {190, 90, 120, 70});
    ASSERT_EQ(got.size(), QSize(120, 70));
    EXPECT_EQ(got.pixel(10, 10), qRgb(255, 0, 0));  // the block's top-left corner
    EXPECT_EQ(got.pixel(109, 59), qRgb(255, 0, 0)); // its bottom-right one
    EXPECT_EQ(got.pixel(9, 9), qRgb(255, 255, 255));
    EXPECT_EQ(got.pixel(110, 60), qRgb(255, 255, 255));
}

} // namespace orv
