/*
 * Checks the sizes and places of the frame and the remote window: the band's width from the
 * screen's density, the hole inside the band, and the first-run positions. All are whole-number
 * sums on plain rectangles, so no window is needed.
 */
#include "frame/FrameGeometry.h"

#include <gtest/gtest.h>

namespace orv {

// The band is ppi / 8 and the border ppi / 24: 96 gives 12 and 4.
TEST(FrameGeometry, BandWidthAndBorderFollowDensity) {
    struct Case {
        int ppi, band, border;
    } cases[] = {{72, 9, 3}, {96, 12, 4}, {120, 15, 5}, {144, 18, 6}, {192, 24, 8}};
    for (const Case& c : cases) {
        EXPECT_EQ(bandWidthForPpi(c.ppi), c.band) << c.ppi;
        EXPECT_EQ(sizingBorderForPpi(c.ppi), c.border) << c.ppi;
    }
    // Two bands and one pixel of hole: 2 * 12 + 1 = 25.
    EXPECT_EQ(minimumClientSize(12), 25);
}

TEST(FrameGeometry, HoleIsTheClientAreaInsetByTheBand) {
    const QRect hole = holeRect(QPoint(100, 50), QSize(200, 150), 12);
    EXPECT_EQ(hole, QRect(112, 62, 176, 126));
    EXPECT_EQ(hole.x() + hole.width(), 288);
    EXPECT_EQ(hole.y() + hole.height(), 188);
    // The smallest client area still leaves a 1x1 hole, and negative positions are inset the same
    // way: -300 + 12 = -288.
    EXPECT_EQ(holeRect(QPoint(-300, -20), QSize(25, 25), 12), QRect(-288, -8, 1, 1));
}

// Both windows start centred on the primary screen, wherever it is among the monitors.
TEST(FrameGeometry, FirstRunRectanglesAreCentredOnThePrimaryScreen) {
    struct Case {
        const char* name;
        QRect screen;
        QRect frame;
        QPoint remote;
    } cases[] = {
        {"alone", {0, 0, 1024, 768}, {256, 192, 512, 384}, {462, 254}},
        {"odd size", {0, 0, 1023, 767}, {255, 191, 511, 383}, {461, 253}},
        {"right of another", {1280, 0, 1920, 1080}, {1760, 270, 960, 540}, {2190, 410}},
        {"below another", {0, 1024, 1024, 768}, {256, 1216, 512, 384}, {462, 1278}},
        {"left of and above", {-1024, -768, 1024, 768}, {-768, -576, 512, 384}, {-562, -514}},
    };
    // The frame takes half of each side, a quarter in, rounded down: 1023 gives 255 and 511. The
    // remote's corner is 50 left of and 130 above the middle: 512 - 50 = 462, 384 - 130 = 254. The
    // screen's origin is added last.
    for (const Case& c : cases) {
        EXPECT_EQ(defaultFrameRect(c.screen), c.frame) << c.name;
        EXPECT_EQ(defaultRemotePos(c.screen), c.remote) << c.name;
    }
}

} // namespace orv
