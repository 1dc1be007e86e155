#include "desktop/Screen.h"

#include <gtest/gtest.h>

namespace orv {

TEST(ScaleToPpi, LayoutLengthsFollowTheDensityAndStayExactAt96) {
    struct Case {
        int v, ppi, want;
    } cases[] = {
        {373, 96, 373},  {17, 96, 17},    {0, 96, 0},      {-5, 96, -5},    // unchanged at 96
        {373, 120, 466}, {17, 120, 21},   {13, 120, 16},   {155, 120, 194}, // x 1.25
        {373, 144, 560}, {241, 144, 362}, {17, 144, 26},   {-3, 144, -5},   // halves away from 0
        {19, 144, 29},   {130, 144, 195}, {375, 192, 750}, {7, 192, 14},    // x 1.5, x 2
        {17, 72, 13},    {2, 72, 2},      {1, 48, 1},      {3, 48, 2},      // below 96
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaleToPpi(c.v, c.ppi), c.want) << c.v << " at " << c.ppi;

    EXPECT_EQ(scaleToPpi(QRect(12, 144, 24, 13), 96), QRect(12, 144, 24, 13));
    // Each number on its own: the right edge follows from the scaled width.
    EXPECT_EQ(scaleToPpi(QRect(7, 52, 130, 19), 144), QRect(11, 78, 195, 29));
}

} // namespace orv
