/*
 * Checks the tick marks and number labels the ruler functions compute, without drawing them. Table
 * rows pair a frame's place with the expected result written as text; the describe overloads turn
 * the computed list into the same text, so one string comparison covers positions, flags and
 * order, and a failure shows the whole list. Label widths come from sixPerChar instead of a real
 * font, which keeps the expected rectangles the same on any machine.
 */
#include "frame/Rulers.h"

#include <gtest/gtest.h>

namespace orv {

namespace {
// Six pixels a character: the digits of the real ruler font are six pixels wide too.
int sixPerChar(const QString& s) {
    // A minus sign counts too: "-57" measures 18, as "112" does.
    return 6 * int(s.size());
}

// Writes the marks in list order, each with a space after it, so the expected strings end in a
// space; an empty list gives "".
std::string describe(const std::vector<Tick>& ticks) {
    std::string s;
    for (const Tick& t : ticks)
        s += std::to_string(t.client) + (t.isLong ? "L " : " ");
    return s;
}

std::string describe(const std::vector<RulerLabel>& labels) {
    std::string s;
    for (const RulerLabel& l : labels) {
        const QRect& c = l.clip;
        // The clip is written as left, top, right, bottom with the last two exclusive, hence left
        // + width instead of QRect::right(), which is one less. The "r" after the text marks a red
        // label.
        s += QString("%1%2 (%3,%4,%5,%6) @(%7,%8); ")
                 .arg(l.text, l.red ? "r" : "")
                 .arg(c.left())
                 .arg(c.top())
                 .arg(c.left() + c.width())
                 .arg(c.top() + c.height())
                 .arg(l.origin.x())
                 .arg(l.origin.y())
                 .toStdString();
    }
    return s;
}
} // namespace

// Ticks are chosen by screen position but given relative to the origin. With first 112 and origin
// 100, the first multiple of ten is 120, so the tick is at 20; screen 150 gives the long one at
// 50.
TEST(Rulers, TicksFallOnScreenMultiplesOfTenAndLongOnFifty) {
    // clang-format off
    struct Case {
        const char* what;
        // Screen positions; end is exclusive, so 111 to 120 holds no tick although 120 is a
        // multiple of ten.
        int first, end, origin;
        const char* ticks;
    } cases[] = {
        {"worked example, columns", 112, 288, 100, "20 30 40 50L 60 70 80 90 100L 110 120 130 140 150L 160 170 180 "},
        {"worked example, rows", 62, 188, 50, "20 30 40 50L 60 70 80 90 100L 110 120 130 "},
        {"moved 3 right", 115, 291, 103, "17 27 37 47L 57 67 77 87 97L 107 117 127 137 147L 157 167 177 187 "},
        {"left of the primary screen", -57, 15, -69, "19L 29 39 49 59 69L 79 "},
        {"one column on a multiple of 10", 120, 121, 108, "12 "},
        {"one column on a multiple of 50", -150, -149, -162, "12L "},
        {"one column off the tens", 121, 122, 109, ""},
        {"the end is not a column of the hole", 111, 120, 99, ""},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(describe(ticks(c.first, c.end, c.origin)), c.ticks) << c.what;
}

// The red label is the size of the hole, the others are its edges on screen. For {200, 150, 12,
// 100, 50} the width is 200 - 2 * 12 = 176, the left edge 100 + 12 = 112 and the right edge 100 +
// 200 - 12 = 288. Moving the frame changes the edge numbers but not the size.
TEST(Rulers, LabelsThatFitWithTheirClipRectanglesAndOrigins) {
    struct Case {
        const char* what;
        // Width, height, band width, then the x and y of the frame on screen.
        RulerFrame frame;
        const char* horizontal;
        const char* vertical;
    } cases[] = {
        {"worked example",
         {200, 150, 12, 100, 50},
         "176r (91,0,109,12) @(91,0); 176r (91,137,109,149) @(91,137); "
         "112 (14,0,32,12) @(14,0); 112 (14,137,32,149) @(14,137); "
         "288 (169,137,187,149) @(169,137); 288 (169,0,187,12) @(169,0); ",
         "126r (0,66,12,84) @(0,84); 126r (188,66,200,84) @(188,84); "
         "62 (0,13,11,25) @(0,25); 62 (188,13,200,25) @(188,25); "
         "188 (188,119,200,136) @(188,136); 188 (0,119,12,136) @(0,136); "},
        {"moved 3 right",
         {200, 150, 12, 103, 50},
         "176r (91,0,109,12) @(91,0); 176r (91,137,109,149) @(91,137); "
         "115 (14,0,32,12) @(14,0); 115 (14,137,32,149) @(14,137); "
         "291 (169,137,187,149) @(169,137); 291 (169,0,187,12) @(169,0); ",
         "126r (0,66,12,84) @(0,84); 126r (188,66,200,84) @(188,84); "
         "62 (0,13,11,25) @(0,25); 62 (188,13,200,25) @(188,25); "
         "188 (188,119,200,136) @(188,136); 188 (0,119,12,136) @(0,136); "},
        {"negative edges carry their minus sign",
         {96, 110, 12, -69, -100},
         "72r (42,0,54,12) @(42,0); 72r (42,97,54,109) @(42,97); "
         "-57 (14,0,32,12) @(14,0); -57 (14,97,32,109) @(14,97); "
         "15 (71,97,83,109) @(71,97); 15 (71,0,83,12) @(71,0); ",
         "86r (0,49,12,61) @(0,61); 86r (84,49,96,61) @(84,61); "
         "-88 (0,13,11,31) @(0,31); -88 (84,13,96,31) @(84,31); "
         "-2 (84,85,96,96) @(84,96); -2 (0,85,12,96) @(0,96); "},
        // The edge tests are made one by one: 5 fits (6 + 6 + 2 < 20), 45 does not.
        {"only the shorter edge label fits",
         {64, 64, 12, -7, -7},
         "40r (26,0,38,12) @(26,0); 40r (26,51,38,63) @(26,51); "
         "5 (14,0,20,12) @(14,0); 5 (14,51,20,63) @(14,51); ",
         "40r (0,26,12,38) @(0,38); 40r (52,26,64,38) @(52,38); "
         "5 (0,13,11,19) @(0,19); 5 (52,13,64,19) @(52,19); "},
        {"width fits, edges do not",
         {64, 64, 12, 88, 88},
         "40r (26,0,38,12) @(26,0); 40r (26,51,38,63) @(26,51); ",
         "40r (0,26,12,38) @(0,38); 40r (52,26,64,38) @(52,38); "},
        {"too narrow for any label", {38, 38, 12, 0, 0}, "", ""},
        {"smallest frame", {25, 25, 12, 8, 8}, "", ""},
    };
    for (const Case& c : cases) {
        // The order of the labels counts as well: size, near edge, far edge, with the far edge's
        // two copies in the opposite order to the near edge's.
        EXPECT_EQ(describe(horizontalLabels(c.frame, sixPerChar)), c.horizontal) << c.what;
        EXPECT_EQ(describe(verticalLabels(c.frame, sixPerChar)), c.vertical) << c.what;
    }
}

} // namespace orv
