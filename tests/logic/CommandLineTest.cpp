#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace orv {

namespace {
using Action = CommandLine::Action;
using Region = CommandLine::Region;

QStringList words(const char* line) {
    return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
}
} // namespace

TEST(CommandLine, CaptureTakesItsRegionDelayClipboardAndFile) {
    struct Case {
        const char* args;
        Region region;
        QRect given;
        int delayMs;
        bool clipboard;
        const char* file;
    } cases[] = {
        // clang-format off
        {"capture shot.png",                          Region::Hole,       {},                  0,    false, "shot.png"},
        {"capture --clipboard",                       Region::Hole,       {},                  0,    true,  ""},
        {"capture -",                                 Region::Hole,       {},                  0,    false, "-"},
        {"capture --full-screen --clipboard a.JPG",   Region::FullScreen, {},                  0,    true,  "a.JPG"},
        {"capture --region -100,-20,30,40 a.bmp",     Region::Given,      {-100, -20, 30, 40}, 0,    false, "a.bmp"},
        {"capture --region=1,2,1,1 a.png",            Region::Given,      {1, 2, 1, 1},        0,    false, "a.png"},
        {"capture --delay 1.5 a.png",                 Region::Hole,       {},                  1500, false, "a.png"},
        {"capture --delay=0 --clipboard",             Region::Hole,       {},                  0,    true,  ""},
        {"--clipboard capture",                       Region::Hole,       {},                  0,    true,  ""},
        {"capture -- -odd.png",                       Region::Hole,       {},                  0,    false, "-odd.png"},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CommandLine line = parseCommandLine(words(c.args));
        ASSERT_EQ(line.action, Action::Capture) << line.problem.toStdString();
        EXPECT_EQ(line.region, c.region);
        EXPECT_EQ(line.given, c.given);
        EXPECT_EQ(line.delayMs, c.delayMs);
        EXPECT_EQ(line.clipboard, c.clipboard);
        EXPECT_EQ(line.file, QString(c.file));
    }
}

TEST(CommandLine, HelpVersionAndNoArgumentsNeedNoCapture) {
    struct Case {
        const char* args;
        Action action;
    } cases[] = {
        {"", Action::Gui},
        {"--help", Action::Help},
        {"-h", Action::Help},
        {"capture --help", Action::Help},
        {"--version", Action::Version},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseCommandLine(words(c.args)).action, c.action) << c.args;
}

TEST(CommandLine, BadUsageSaysWhatIsWrong) {
    const char* cases[] = {
        "--bogus",
        "-style fusion",
        "-platform offscreen",
        "-qwindowgeometry 10x10",
        "shot.png",
        "--clipboard",
        "capture",
        "capture a.png b.png",
        "capture --full-screen --region 1,2,3,4 a.png",
        "capture --region 1,2,3 a.png",
        "capture --region 1,2,0,4 a.png",
        "capture --region 1,2,3,-4 a.png",
        "capture --region a,b,c,d a.png",
        "capture --region 2147483000,0,1000,1 a.png",
        "capture --region 1,2,3,4 --region 1,2,3,4 a.png",
        "capture --delay -1 a.png",
        "capture --delay soon a.png",
        "capture --delay nan a.png",
        "capture --delay 1e12 a.png",
        "capture --region",
    };
    for (const char* args : cases) {
        const CommandLine line = parseCommandLine(words(args));
        EXPECT_EQ(line.action, Action::BadUsage) << args;
        EXPECT_FALSE(line.problem.isEmpty()) << args;
        EXPECT_FALSE(line.problem.contains(u'\n')) << args;
    }
}

} // namespace orv
