/*
 * Checks the arithmetic behind a capture against tables of worked results: the file name's
 * extension, the thumbnail's place, the viewer's size and place, and the area to capture. The
 * functions are called with plain values and no window or screen is opened. The tests share no
 * state, so a row can be added to one table without touching the others. Inside the loops a failed
 * check prints the row's input or name, which is what tells the rows apart.
 */
#include "capture/CaptureMath.h"

#include <gtest/gtest.h>

namespace orv {

// The extension runs from the last dot after the last slash: "/shots/a.b.c" loses only ".c", and
// the dot in "/my.dir/a" is left alone. A leading dot counts too, so ".hidden" is all extension
// and becomes ".jpg". A name without a dot has the extension added.
TEST(CaptureMath, ChangeFileExtReplacesOnlyTheNamesOwnExtension) {
    struct Case {
        const char *name, *ext, *result;
    } cases[] = {
        {"/shots/a", ".bmp", "/shots/a.bmp"},
        {"/shots/a.jpeg", ".bmp", "/shots/a.bmp"},
        {"/shots/a.BMP", ".bmp", "/shots/a.bmp"},
        {"/shots/a.b.c", ".bmp", "/shots/a.b.bmp"},
        {"/shots/a.", ".bmp", "/shots/a.bmp"},
        {"/my.dir/a", ".bmp", "/my.dir/a.bmp"},
        {"/shots/a.JPEG", ".jpg", "/shots/a.jpg"},
        {"/shots/a.bmp", ".jpg", "/shots/a.jpg"},
        {"/shots/.hidden", ".jpg", "/shots/.jpg"},
        {"a", ".jpg", "a.jpg"},
        // On Linux "\" and ":" belong to the name.
        {"/x/a\\b.c", ".bmp", "/x/a\\b.bmp"},
        {"/x/a.d\\b", ".bmp", "/x/a.bmp"},
        {"a:b", ".bmp", "a:b.bmp"},
        {"/x/a.d:b", ".bmp", "/x/a.bmp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(changeFileExt(c.name, c.ext), QString(c.result)) << c.name;
}

// The edges are rounded one by one, halves to the even number, rather than the size. At 80x79 they
// fall on 0.5 and 79.5 and go to 0 and 80, so the thumbnail is 80 high, not 79.
TEST(CaptureMath, ThumbnailRectSpansTheBoxWithTheLongerSide) {
    struct Case {
        int w, h;
        int left, top, right, bottom;
    } cases[] = {
        {80, 45, 0, 18, 80, 62}, // 17.5 and 62.5 both go to the even neighbour
        {80, 77, 0, 2, 80, 78},     {80, 79, 0, 0, 80, 80},     {200, 100, 0, 20, 80, 60},
        {100, 200, 20, 0, 60, 80},  {40, 20, 0, 20, 80, 60},    {102, 77, 0, 10, 80, 70},
        {1024, 768, 0, 10, 80, 70}, {1280, 1024, 0, 8, 80, 72}, {176, 126, 0, 11, 80, 69},
        {1, 1, 0, 0, 80, 80},       {500, 1, 0, 40, 80, 40},    {77, 80, 2, 0, 78, 80},
    };
    for (const Case& c : cases) {
        const QRect r = thumbnailRect(c.w, c.h, 80, 80);
        EXPECT_EQ(r.x(), c.left) << c.w << "x" << c.h;
        EXPECT_EQ(r.y(), c.top) << c.w << "x" << c.h;
        // QRect's right() and bottom() give one less than these sums, so the far edges are added
        // up here.
        EXPECT_EQ(r.x() + r.width(), c.right) << c.w << "x" << c.h;
        EXPECT_EQ(r.y() + r.height(), c.bottom) << c.w << "x" << c.h;
    }
    // The height is 1 * 80 / 500 = 0.16, with edges at 39.92 and 40.08 that both round to 40: an
    // empty rectangle is a valid result.
    EXPECT_TRUE(thumbnailRect(500, 1, 80, 80).isEmpty());
    // A box that is not square: the scale follows the longer side of the capture.
    EXPECT_EQ(thumbnailRect(100, 50, 80, 40), QRect(0, 0, 80, 40));
    // The scale is 40 / 100, so the width is 20 and the left edge (80 - 20) / 2 = 30.
    EXPECT_EQ(thumbnailRect(50, 100, 80, 40), QRect(30, 0, 20, 40));
}

TEST(CaptureMath, ViewerSizeAndPlace) {
    // Both sides grow by 2 and the height also by the third argument: 768 + 2 + 19 = 789.
    EXPECT_EQ(viewerClientSize(1024, 768, 19), QSize(1026, 789));
    EXPECT_EQ(viewerClientSize(1, 1, 19), QSize(3, 22));

    const QRect screen(0, 0, 1024, 768);
    const QMargins none, openbox(1, 20, 1, 6); // left, top, right, bottom
    struct Case {
        const char* name;
        QSize wanted, minimum;
        QRect available;
        QMargins frame;
        // Client plus frame is centred, then the frame's left and top are added. With openbox,
        // 482x373 becomes 484x399 and starts at 270, 184 (184.5 cut down), so the client is at
        // 271, 204. Each axis is limited by itself to the free area less the frame: 1024 - 2 =
        // 1022.
        QRect client; // (left, top, width, height)
    } cases[] = {
        {"fits", {482, 373}, {100, 50}, screen, none, {271, 197, 482, 373}},
        {"odd sizes: integer division", {501, 301}, {0, 0}, screen, none, {261, 233, 501, 301}},
        {"the whole window centred", {482, 373}, {100, 50}, screen, openbox, {271, 204, 482, 373}},
        {"full-screen capture", {1026, 789}, {100, 50}, screen, openbox, {1, 20, 1022, 742}},
        {"too wide only", {1500, 300}, {0, 0}, screen, none, {0, 234, 1024, 300}},
        {"too high only", {300, 2000}, {0, 0}, screen, openbox, {362, 20, 300, 742}},
        {"a tiny capture gets the status text's width",
         {3, 22},
         {140, 60},
         screen,
         openbox,
         {442, 361, 140, 60}},
        // A panel above, on a monitor right of another one.
        {"free area off the origin",
         {1026, 789},
         {100, 50},
         {1920, 30, 1024, 738},
         {4, 23, 4, 4},
         {1924, 53, 1016, 711}},
        {"monitor left of the primary",
         {300, 200},
         {0, 0},
         {-1280, 0, 1280, 1024},
         none,
         {-790, 412, 300, 200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(viewerClientRect(c.wanted, c.minimum, c.available, c.frame), c.client) << c.name;
}

TEST(CaptureMath, CaptureRectIsTheHoleOrThePrimaryScreen) {
    const QRect hole(112, 62, 176, 126);
    const QRect primary(1920, 0, 1024, 768);
    EXPECT_EQ(captureRect(true, hole, primary), hole);
    EXPECT_EQ(captureRect(false, hole, primary), primary);
    // The primary screen may lie at the origin or, as above, at 1920: its position is passed on
    // with its size.
    EXPECT_EQ(captureRect(false, hole, QRect(0, 0, 1024, 768)), QRect(0, 0, 1024, 768));
}

} // namespace orv
