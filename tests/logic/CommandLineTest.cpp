/*
 * Checks how a list of argument words becomes a CommandLine: an action with its settings, or
 * BadUsage with a one-line problem. Each table row is a whole command line that words() splits
 * before parseCommandLine() reads it. The two long tables of good lines compare every field that
 * matters to their action, so they also fix the defaults of options left out. The table of bad
 * lines marks the limits of what those accept.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace orv {

namespace {
using Action = CommandLine::Action;
using Region = CommandLine::Region;

// Splits at spaces and knows no quotes, so a file name in these tables cannot hold a space. Empty
// parts are dropped, which makes "" an empty list, the case of a start without arguments.
QStringList words(const char* line) {
    return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
}
} // namespace

// Options may come before or after the command and take their value as the next word or after "=".
// The next word is taken even if it begins with a dash, as in "--region -100,-20,30,40", while
// "--" ends the options so that "-odd.png" is a file.
TEST(CommandLine, CaptureTakesItsRegionDelayClipboardAndFile) {
    struct Case {
        const char* args;
        Region region;
        // Stays a default QRect unless --region is used.
        QRect given;
        // The option is in seconds, the field in milliseconds: 1.5 gives 1500.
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
        // An assertion here ends the whole test, so later rows are not run; the other fields mean
        // little if the action is wrong.
        ASSERT_EQ(line.action, Action::Capture) << line.problem.toStdString();
        EXPECT_EQ(line.region, c.region);
        EXPECT_EQ(line.given, c.given);
        EXPECT_EQ(line.delayMs, c.delayMs);
        EXPECT_EQ(line.clipboard, c.clipboard);
        // Qt treats a null and an empty QString as equal, so "" matches either when no file is
        // given.
        EXPECT_EQ(line.file, QString(c.file));
    }
}

TEST(CommandLine, RecordTakesItsRegionRateDurationDelayAndFile) {
    struct Case {
        const char* args;
        Region region;
        // Without their options these are 30, 0 and 0. An explicit duration of 0 is refused below,
        // so 0 here means that none was given; the shortest in the table is 0.001 seconds, or 1
        // ms.
        int fps, durationMs, delayMs;
        const char* file;
    } cases[] = {
        // clang-format off
        {"record a.mp4",                                   Region::Hole,       30, 0,    0,    "a.mp4"},
        {"record --fps 60 --duration 2.5 a.gif",           Region::Hole,       60, 2500, 0,    "a.gif"},
        {"record --fps=1 --full-screen a.webm",            Region::FullScreen, 1,  0,    0,    "a.webm"},
        {"record --region 0,0,20,10 --delay 1 a.png",      Region::Given,      30, 0,    1000, "a.png"},
        {"record --duration 0.001 a.apng",                 Region::Hole,       30, 1,    0,    "a.apng"},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CommandLine line = parseCommandLine(words(c.args));
        ASSERT_EQ(line.action, Action::Record) << line.problem.toStdString();
        EXPECT_EQ(line.region, c.region);
        EXPECT_EQ(line.fps, c.fps);
        EXPECT_EQ(line.durationMs, c.durationMs);
        EXPECT_EQ(line.delayMs, c.delayMs);
        EXPECT_EQ(line.file, QString(c.file));
    }
    // Stopping is an action of its own and takes no file or other option: both are refused in the
    // table of bad lines.
    EXPECT_EQ(parseCommandLine(words("record --stop")).action, Action::StopRecording);
}

// Help wins over what is missing: "capture --help" is accepted although "capture" alone, with
// neither file nor clipboard, is bad usage.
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
        "capture --fps 10 a.png",
        "capture --duration 1 a.png",
        "capture --stop",
        "record",
        "record -",
        "record --clipboard a.mp4",
        "record a.mp4 b.mp4",
        "record --fps 0 a.mp4",
        "record --fps 61 a.mp4",
        "record --fps 29.97 a.mp4",
        "record --fps 10 --fps 20 a.mp4",
        "record --duration 0 a.mp4",
        "record --duration -1 a.mp4",
        "record --duration forever a.mp4",
        "record --stop a.mp4",
        "record --stop --fps 10",
        "record --full-screen --region 1,2,3,4 a.mp4",
    };
    for (const char* args : cases) {
        const CommandLine line = parseCommandLine(words(args));
        EXPECT_EQ(line.action, Action::BadUsage) << args;
        EXPECT_FALSE(line.problem.isEmpty()) << args;
        // The problem has to stay on one line.
        EXPECT_FALSE(line.problem.contains(u'\n')) << args;
    }
}

} // namespace orv
