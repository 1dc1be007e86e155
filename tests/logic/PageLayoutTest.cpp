/*
 * Tests the arithmetic that places a captured picture on a printer's page, and the print settings
 * stored in an ini file. A page is scaled with fitScale, that scale gives the size of its bitmap,
 * and imageRectOnPage then yields the picture's rectangle, on paper at scale 1 or in the smaller
 * preview. imageRectOnPage also writes the clamped offsets into the PrintSettings it is given, so
 * tests read them back from there and may save them afterwards. The ini tests share a fixture that
 * gives each test its own temporary directory.
 */
#include "print/PageLayout.h"
#include "core/Exception.h"
#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <climits>

namespace orv {

// Found by gtest through the argument's namespace, so it stays global.
static void PrintTo(const IntRect& r, std::ostream* os) {
    *os << '(' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ')';
}

namespace {

// Letter at 600 dpi with a sixth of an inch of margin; a 96 ppi screen; a 480 x 360 capture.
const PrinterMetrics letter{600, 600, 100, 100, 4900, 6400, 5100, 6600};
// Pixels become inches through this value: 480 / 96 is 5 inches, or 3000 printer pixels at 600
// dpi, and 360 gives 3.75 inches, or 2250.
const double ppi = 96;
const QSize capture(480, 360);
// Both locales are spelled out so that decimal and group signs do not depend on the machine the
// tests run on.
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

// A left edge before the margin at 100 moves onto it; otherwise a right edge past 100 + 4900 =
// 5000 is pulled back. Text "4" asks for 2400 to 5400, so the picture lands on 2000 to 5000. The
// 6000 pixel wide image shows the order of the two checks: at 0.5 inch its right edge of 6300 is
// pulled to 5000, which leaves the left at -1000, while at 0.1 inch the left edge goes to 100 and
// the right one stays at 6100.
TEST(PageLayout, ImageRectOnPaper) {
    struct Case {
        const char* name;
        bool centre;
        // The unit of the texts x and y only; the offsets in PrintSettings are in inches either
        // way, so "76.2" in millimetres is expected as 3.
        bool inches;
        QSize image;
        const char *x, *y;
        // The offset held before the call. It stays when the text cannot be read as a number, as
        // with the grouped "1,016.00" or an empty text: 2 inches remain and the left edge is 2 *
        // 600 = 1200.
        double previousX;
        IntRect expected;
        double offsetX, offsetY; // after clamping
    };
    const double third = 10.0 / 3, sixth = 1.0 / 6;
    // clang-format off
    const Case cases[] = {
        {"centred on the paper", true, true, capture, "0", "0", 0, {1050, 2175, 4050, 4425}, sixth, sixth},
        {"left 0 meets the margin", false, true, capture, "0", "0", 0, {100, 100, 3100, 2350}, sixth, sixth},
        {"left 3 fits", false, true, capture, "3", "0", 0, {1800, 100, 4800, 2350}, 3, sixth},
        {"left 4 is pulled back", false, true, capture, "4", "0", 0, {2000, 100, 5000, 2350}, third, sixth},
        {"top 10 is pulled up", false, true, capture, "0", "10", 0, {100, 4250, 3100, 6500}, sixth, 6500.0 / 600 - 3.75},
        {"4.23 mm clamps to the margin", false, false, capture, "4.23", "0", 0, {100, 100, 3100, 2350}, sixth, sixth},
        {"76.2 mm is 3 inches", false, false, capture, "76.2", "0", 0, {1800, 100, 4800, 2350}, 3, sixth},
        {"grouped text keeps the offset", false, false, capture, "1,016.00", "0", 2, {1200, 100, 4200, 2350}, 2, sixth},
        {"empty text keeps the offset", false, true, capture, "", "0", 2, {1200, 100, 4200, 2350}, 2, sixth},
        {"wide image: right edge on the margin", false, true, QSize(960, 360), "0.5", "0", 0, {-1000, 100, 5000, 2350}, 5000.0 / 600 - 10, sixth},
        {"wide image below the margin", false, true, QSize(960, 360), "0.1", "0", 0, {100, 100, 6100, 2350}, sixth, sixth},
    };
    // clang-format on
    for (const Case& c : cases) {
        PrintSettings p;
        p.inches = c.inches;
        // Centring decides the rectangle alone, but the offsets are still read and clamped: the
        // centred case also expects "0" to end as a sixth of an inch.
        p.centerHorz = p.centerVert = c.centre;
        p.offsetX = c.previousX;
        IntRect r =
            imageRectOnPage(p, letter, ppi, c.image, 1, letter.pw, letter.ph, c.x, c.y, english);
        EXPECT_EQ(r, c.expected) << c.name;
        EXPECT_DOUBLE_EQ(p.offsetX, c.offsetX) << c.name;
        EXPECT_DOUBLE_EQ(p.offsetY, c.offsetY) << c.name;
        // Clamping may move the picture but must not resize it.
        if (c.image == capture) {
            EXPECT_EQ(r.width(), 3000) << c.name;
            EXPECT_EQ(r.height(), 2250) << c.name;
        }
    }
}

// Eight pixels of the box are kept free, so 311 leaves 303, and 303 / 6600 is smaller than 303 /
// 5100. The page is then 5100 * 303 / 6600 = 234.1, rounded to 234, by 303 pixels. It sits at (311
// - 234) / 2 = 38 with the half dropped, and at (311 - 303) / 2 = 4.
TEST(PageLayout, PreviewOfTheDesignPaintBox) {
    double s = fitScale(311, 311, letter);
    EXPECT_DOUBLE_EQ(s, 303.0 / 6600);
    QSize page = pageBitmapSize(letter, s);
    EXPECT_EQ(page, QSize(234, 303));
    EXPECT_EQ(printableOutline(letter, s), (IntRect{5, 5, 230, 298}));
    EXPECT_EQ(pagePosition(311, 311, page), QPoint(38, 4));

    PrintSettings p;
    // The picture shrinks to 138 x 103 and is centred on the rounded bitmap, not on the exact
    // page: (234 - 138) / 2 = 48 and (303 - 103) / 2 = 100.
    EXPECT_EQ(
        imageRectOnPage(p, letter, ppi, capture, s, page.width(), page.height(), "0", "0", english),
        (IntRect{48, 100, 186, 203}));
    p.centerHorz = p.centerVert = false;
    IntRect corner =
        imageRectOnPage(p, letter, ppi, capture, s, page.width(), page.height(), "0", "0", english);
    // The margin scales too: 100 * 303 / 6600 = 4.6, rounded to 5, which matches the corner of
    // printableOutline.
    EXPECT_EQ(corner.left, 5);
    EXPECT_EQ(corner.top, 5);
}

// The smaller ratio has to win or the page would stick out of the box. For 200 x 400 the width
// gives 192 / 5100 = 0.038 against 392 / 6600 = 0.059; for 608 x 208 in landscape the height's 200
// / 5100 is below 600 / 6600.
TEST(PageLayout, FitScaleTakesTheWidthRatioOnlyWhenSmaller) {
    PrinterMetrics landscape = letter;
    std::swap(landscape.pw, landscape.ph);
    struct Case {
        int w, h;
        PrinterMetrics m;
        double expected;
    };
    const Case cases[] = {
        {311, 311, letter, 303.0 / 6600},
        {200, 400, letter, 192.0 / 5100},
        {311, 311, landscape, 303.0 / 6600},
        {608, 208, landscape, 200.0 / 5100},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(fitScale(c.w, c.h, c.m), c.expected) << c.w << 'x' << c.h;
    EXPECT_EQ(pageBitmapSize(landscape, 303.0 / 6600), QSize(303, 234));
}

// The size is limited first, to the area and then up to the minimum, and the position follows from
// the resulting size: 900 becomes 1024 - 492 = 532. The minimum wins over a smaller area, so the
// window may overhang it, but its top left corner stays on the area's. With INT_MAX as top, adding
// the height would overflow an int.
TEST(PageLayout, FitBoundsKeepsTheWindowInTheAvailableArea) {
    const QRect area(0, 0, 1024, 740); // a screen less a 28-pixel panel below
    const QRect right(1024, 0, 1280, 1024);
    const QSize minimum(375, 375);
    struct Case {
        const char* name;
        int left, top, width, height;
        QRect area, expected;
    };
    const Case cases[] = {
        {"fits", 266, 196, 492, 375, area, QRect(266, 196, 492, 375)},
        {"whole area", 0, 0, 1024, 740, area, QRect(0, 0, 1024, 740)},
        {"huge", 0, 0, 100000, 2147483647, area, QRect(0, 0, 1024, 740)},
        {"too big, moved back", 300, 200, 5000, 5000, area, QRect(0, 0, 1024, 740)},
        {"a maximized window in its frame", 0, 0, 1032, 767, area, QRect(0, 0, 1024, 740)},
        {"past the right and bottom", 900, 700, 492, 375, area, QRect(532, 365, 492, 375)},
        {"past the left and top", -300, -90, 492, 375, area, QRect(0, 0, 492, 375)},
        {"extreme corners", INT_MIN, INT_MAX, 492, 375, area, QRect(0, 365, 492, 375)},
        {"below the minimum", 10, 20, 0, -5, area, QRect(10, 20, 375, 375)},
        {"area below the minimum", 50, 50, 492, 375, QRect(10, 10, 300, 200),
         QRect(10, 10, 375, 375)},
        {"on a screen to the right", 2000, 900, 492, 375, right, QRect(1812, 649, 492, 375)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitBounds(c.left, c.top, c.width, c.height, c.area, minimum), c.expected)
            << c.name;
}

// Offsets are in inches and are shown with two decimals in the chosen unit: 1/6 * 25.4 gives
// "4.23". A value of 40 inches comes out grouped as "1,016.00", a text that imageRectOnPage does
// not read back as a number.
TEST(PageLayout, UnitSwitchTexts) {
    struct Case {
        double x, y;
        bool inches;
        // A reference is enough because both locales live for the whole program.
        const QLocale& locale;
        const char *textY, *textX;
    };
    const Case cases[] = {
        {1.0 / 6, 0.5, false, english, "12.70", "4.23"},
        {1.0 / 6, 0.5, true, english, "0.50", "0.17"},
        {1.0 / 6, 0.5, false, german, "12,70", "4,23"},
        {40, -1.25, false, english, "-31.75", "1,016.00"},
    };
    for (const Case& c : cases) {
        OffsetTexts t = unitSwitchTexts(c.x, c.y, c.inches, c.locale);
        EXPECT_EQ(t.y, c.textY);
        EXPECT_EQ(t.x, c.textX);
    }
}

class PrintSettingsFileTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath("orv.ini"); }
    // ASSERT_TRUE returns from the function it stands in, which is why this helper must return
    // void.
    void write(const QByteArray& text) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray contents() const {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The defaults give a 1024 x 768 screen at the origin, where a 492 x 375 window is centred at
    // (266, 196); the 196.5 loses its half.
    PrintSettingsFile load(const QLocale& locale = english,
                           const QRect& screen = {0, 0, 1024, 768}) const {
        return PrintSettingsFile::load(IniFile(path()), screen, locale);
    }

    QTemporaryDir m_dir;
};

TEST_F(PrintSettingsFileTest, MissingFileGivesTheDefaults) {
    PrintSettingsFile f = load();
    EXPECT_TRUE(f.settings.inches);
    EXPECT_EQ(f.texts.x, "0");
    EXPECT_EQ(f.texts.y, "0");
    EXPECT_EQ(f.settings.offsetX, 0);
    EXPECT_EQ(f.settings.offsetY, 0);
    EXPECT_EQ(f.left, 266);
    EXPECT_EQ(f.top, 196);
    EXPECT_EQ(f.width, 492);
    EXPECT_EQ(f.height, 375);
    EXPECT_TRUE(f.settings.centerVert);
    EXPECT_TRUE(f.settings.centerHorz);
}

// With the primary screen right of or below another, the first opening centres on it.
TEST_F(PrintSettingsFileTest, TheDefaultPlaceIsCentredOnThePrimaryScreen) {
    const PrintSettingsFile right = load(english, {1280, 0, 1024, 768});
    EXPECT_EQ(QPoint(right.left, right.top), QPoint(1280 + 266, 196));
    const PrintSettingsFile below = load(english, {-200, 900, 1024, 768});
    EXPECT_EQ(QPoint(below.left, below.top), QPoint(-200 + 266, 900 + 196));
}

// Offsets are stored with two decimals, so 1/6 comes back as 0.17 and not as the value that was
// saved. The text is read while ini still exists, so save must have written the file by the time
// it returns.
TEST_F(PrintSettingsFileTest, SaveWritesTheKeysInOrderAndLoadsBack) {
    PrintSettingsFile f;
    f.settings = {true, 1.0 / 6, 10.0 / 3, true, false};
    f.left = -20;
    f.top = 30;
    f.width = 600;
    f.height = 400;
    IniFile ini(path());
    f.save(ini, english);
    EXPECT_EQ(contents(), "[Print]\nInches=1\nXOffset=0.17\nYOffset=3.33\nLeft=-20\nTop=30\n"
                          "Width=600\nHeight=400\nCenterVert=0\nCenterHorz=1\n");

    PrintSettingsFile back = load();
    EXPECT_EQ(back.texts.x, "0.17");
    EXPECT_DOUBLE_EQ(back.settings.offsetX, 0.17);
    EXPECT_DOUBLE_EQ(back.settings.offsetY, 3.33);
    EXPECT_EQ(back.left, -20);
    EXPECT_EQ(back.height, 400);
    EXPECT_FALSE(back.settings.centerVert);
    EXPECT_TRUE(back.settings.centerHorz);
}

TEST_F(PrintSettingsFileTest, ClosingAfterLeftZeroStoresTheClampedOffset) {
    PrintSettingsFile f;
    f.settings.centerHorz = f.settings.centerVert = false;
    // Called for its effect on the settings: the offset 0 is clamped to the margin, 1/6 inch, and
    // that is what save stores.
    imageRectOnPage(f.settings, letter, ppi, capture, 1, letter.pw, letter.ph, "0", "0", english);
    IniFile ini(path());
    f.save(ini, english);
    EXPECT_EQ(IniFile(path()).readString("Print", "XOffset", ""), "0.17");
}

TEST_F(PrintSettingsFileTest, CommaFileUnderPointLocaleZeroesBothOffsets) {
    PrintSettingsFile f;
    f.settings.offsetX = 1.0 / 6;
    f.settings.offsetY = 2;
    IniFile ini(path());
    f.save(ini, german);
    EXPECT_EQ(ini.readString("Print", "XOffset", ""), "0,17");

    PrintSettingsFile back = load(english);
    EXPECT_EQ(back.settings.offsetX, 0);
    EXPECT_EQ(back.settings.offsetY, 0);
    EXPECT_EQ(back.texts.x, "0,17"); // still shown as it was stored
    // With centring off the offsets decide the place. The text "0,17" is no English number, so the
    // offset stays 0 and the margin at 100 takes over.
    back.settings.centerHorz = back.settings.centerVert = false;
    IntRect r = imageRectOnPage(back.settings, letter, ppi, capture, 1, letter.pw, letter.ph,
                                back.texts.x, back.texts.y, english);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
}

// Section and key names match in any case, and spaces around the values are dropped. Width accepts
// hexadecimal, 0x200 being 512, while "tall" and a bare "0x" fall back to the defaults. Any
// nonzero number counts as true. Stored offsets are inches even when Inches is 0, so 0.5 is shown
// as "12.70".
TEST_F(PrintSettingsFileTest, ValuesAsStored) {
    write("[print]\r\ninches = 0\r\nXOffset=1\r\nYOffset= 0.5\r\nWidth=0x200\r\n"
          "Height=tall\r\nTop=0x\r\nCenterVert=0\r\nCenterHorz=2\r\n");
    PrintSettingsFile f = load();
    EXPECT_FALSE(f.settings.inches);
    EXPECT_EQ(f.texts.y, "12.70");
    EXPECT_EQ(f.texts.x, "25.40");
    EXPECT_EQ(f.settings.offsetX, 1);
    EXPECT_EQ(f.settings.offsetY, 0.5);
    EXPECT_EQ(f.width, 512);
    EXPECT_EQ(f.height, 375);
    EXPECT_EQ(f.top, 196);
    EXPECT_FALSE(f.settings.centerVert);
    EXPECT_TRUE(f.settings.centerHorz);
}

// The readable 1.5 is given up along with the bad one, yet both texts are kept as stored.
TEST_F(PrintSettingsFileTest, OneBadOffsetDiscardsBoth) {
    write("[Print]\nXOffset=1.5\nYOffset=abc\n");
    PrintSettingsFile f = load();
    EXPECT_EQ(f.settings.offsetX, 0);
    EXPECT_EQ(f.settings.offsetY, 0);
    EXPECT_EQ(f.texts.x, "1.5");
    EXPECT_EQ(f.texts.y, "abc");
}

// The target lies below a regular file, so its folder cannot be created, whatever rights the user
// running the test has.
TEST_F(PrintSettingsFileTest, SaveToAnUncreatableFolderRaises) {
    write("not a folder");
    QString target = path() + "/orv.ini";
    IniFile ini(target);
    try {
        PrintSettingsFile().save(ini, english);
        FAIL() << "no error raised";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message, "Unable to write to " + target);
    }
}

} // namespace

} // namespace orv
