#include "print/NumberForms.h"
#include "core/Numbers.h"
#include "print/PageLayout.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>

namespace orv {

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

TEST(NumberForms, RndGoesToEvenOnHalves) {
    struct Case {
        double x;
        int expected;
    };
    const Case cases[] = {
        {2.5, 2},         {3.5, 4},        {-2.5, -2},       {-3.5, -4},        {0.5, 0},
        {1.5, 2},         {2.4999999, 2},  {2.5000001, 3},   {-0.4, 0},         {137.727, 138},
        {-1000.0, -1000}, {1e20, INT_MAX}, {-1e20, INT_MIN}, {std::nan(""), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rnd(c.x), c.expected) << c.x;
}

TEST(NumberForms, HalfTruncatesTowardZero) {
    // A floor or an arithmetic shift would turn -7 into -4; truncation gives -3.
    const int cases[][2] = {{7, 3}, {-7, -3}, {0, 0}, {1, 0}, {-1, 0}, {77, 38}, {96, 48}};
    for (const auto& c : cases)
        EXPECT_EQ(half(c[0]), c[1]) << c[0];
}

TEST(NumberForms, OffsetTextUsesTheLocaleSeparators) {
    struct Case {
        double v;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {1.0 / 6, "0.17", "0,17"},
        {100.0 / 600 * 25.4, "4.23", "4,23"},
        {-1.25, "-1.25", "-1,25"},
        {1234.5, "1,234.50", "1.234,50"},
        {1016, "1,016.00", "1.016,00"},
        {-1234567.891, "-1,234,567.89", "-1.234.567,89"},
        {999.999, "1,000.00", "1.000,00"},
        {100, "100.00", "100,00"},
        {0, "0.00", "0,00"},
        {-0.001, "0.00", "0,00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(offsetText(c.v, english), c.english) << c.v;
        EXPECT_EQ(offsetText(c.v, german), c.german) << c.v;
    }
}

TEST(NumberForms, ParseOffsetFollowsTheLocaleForm) {
    struct Case {
        const char* text;
        std::optional<double> english;
        std::optional<double> german;
    };
    const std::nullopt_t bad = std::nullopt;
    const Case cases[] = {
        {"0.17", 0.17, bad},    {"0,17", bad, 0.17},   {"  4.23 \t", 4.23, bad},
        {"-1.25", -1.25, bad},  {"+3", 3, 3},          {"-0", 0, 0},
        {"5.", 5, bad},         {".5", 0.5, bad},      {",5", bad, 0.5},
        {"1e3", 1000, 1000},    {"2.5E-1", 0.25, bad}, {"2,5e+1", bad, 25},
        {"1e-400", 0, 0},       {"", bad, bad},        {"   ", bad, bad},
        {".", bad, bad},        {"-", bad, bad},       {"1e", bad, bad},
        {"1e+", bad, bad},      {"e5", bad, bad},      {"1,234.50", bad, bad},
        {"1.234,50", bad, bad}, {"1,016", bad, 1.016}, {"1 000", bad, bad},
        {"1.2.3", bad, bad},    {"--1", bad, bad},     {"1-", bad, bad},
        {"- 1", bad, bad},      {"0x10", bad, bad},    {"abc", bad, bad},
        {"1e400", bad, bad},    {"inf", bad, bad},     {"nan", bad, bad},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseOffset(c.text, english), c.english) << '"' << c.text << '"';
        EXPECT_EQ(parseOffset(c.text, german), c.german) << '"' << c.text << '"';
    }
}

TEST(NumberForms, OffsetTextBelowAThousandParsesBack) {
    for (const QLocale& locale : {english, german})
        for (double v : {1.0 / 6, -1.25, 4.2333, 999.0})
            EXPECT_NEAR(*parseOffset(offsetText(v, locale), locale), v, 0.005) << v;
}

TEST(NumberForms, PaperSizeText) {
    const PrinterMetrics letter{600, 600, 100, 100, 4900, 6400, 5100, 6600};
    const PrinterMetrics a4{600, 600, 100, 100, 4761, 6816, 4961, 7016};
    const PrinterMetrics banner{100, 100, 0, 0, 120000, 800, 120000, 850};
    EXPECT_EQ(paperSizeText(letter, true, english), "Paper size: 8.5 x 11.0 inches");
    EXPECT_EQ(paperSizeText(letter, true, german), "Paper size: 8,5 x 11,0 inches");
    EXPECT_EQ(paperSizeText(letter, false, english), "Paper size: 216 x 279 mm");
    EXPECT_EQ(paperSizeText(a4, false, english), "Paper size: 210 x 297 mm");
    EXPECT_EQ(paperSizeText(banner, true, english), "Paper size: 1,200.0 x 8.5 inches");
}

} // namespace

} // namespace orv
