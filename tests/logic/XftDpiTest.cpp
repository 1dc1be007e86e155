#include "x11/DisplayConnection.h"

#include <gtest/gtest.h>

namespace orv {

// The screens' density comes from the X resources as Qt reads it, so that a capture from
// the command line takes the hole the program's windows show.
TEST(XftDpi, IsReadAsQtReadsIt) {
    struct Case {
        const char* resources;
        int dpi;
    } cases[] = {
        {"Xft.dpi:\t144\n", 144},
        {"Xft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n", 120},
        {"Xft.dpi:\t120.4", 120}, // some desktops write a fraction
        {"Xft.dpi:\t96.5\n", 97},
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192}, // the last one counts
        {"Xft.dpi:\tlarge\n", 0},
        {"Xft.dpi: 144\n", 0}, // xrdb writes a tab; Qt reads nothing else
        {"Xcursor.size:\t24\n", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xftDpi(c.resources), c.dpi) << c.resources;
}

} // namespace orv
