/*
 * Turns the program's arguments into a CommandLine value and holds the help text; it prints
 * nothing and ends no process. A mistake it finds comes back as a BadUsage value with its text in
 * `problem`, so a caller has to look at `action` first. parseCommandLine() lets Qt split the
 * arguments, settles help and version, then the command with its own options, and last the region
 * and the delay that both commands share. Regions and times go through two helpers that check the
 * range before they hand a value on.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <cmath>
#include <optional>

namespace orv {

namespace {

const QString captureCommand = QStringLiteral("capture");
const QString recordCommand = QStringLiteral("record");

// A day is far more than any shot or recording needs; the limit keeps the milliseconds an
// int.
constexpr double maxDelaySeconds = 86400;
// The help text spells this limit out by hand as "1 to 60", so the two have to change together.
constexpr int maxFps = 60;

// The same objects register the options with the parser and later ask it for their values, so a
// name is written once. The descriptions are not what --help prints: that text is usageText().
struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{QStringLiteral("version"),
                               QStringLiteral("Show the version and exit.")};
    QCommandLineOption fullScreen{QStringLiteral("full-screen"),
                                  QStringLiteral("Capture the whole primary screen.")};
    // The third argument, a value's name, is what makes an option take a value; those without one
    // are plain flags.
    QCommandLineOption region{QStringLiteral("region"),
                              QStringLiteral("Capture this screen rectangle."),
                              QStringLiteral("X,Y,W,H")};
    QCommandLineOption delay{QStringLiteral("delay"),
                             QStringLiteral("Wait this long before capturing."),
                             QStringLiteral("SECONDS")};
    QCommandLineOption clipboard{QStringLiteral("clipboard"),
                                 QStringLiteral("Put the picture on the clipboard.")};
    QCommandLineOption fps{QStringLiteral("fps"), QStringLiteral("Frames per second."),
                           QStringLiteral("N")};
    QCommandLineOption duration{QStringLiteral("duration"),
                                QStringLiteral("Stop recording after this long."),
                                QStringLiteral("SECONDS")};
    QCommandLineOption stop{QStringLiteral("stop"), QStringLiteral("Stop the running recording.")};
};

// Starts from a fresh value, so nothing parsed before the mistake reaches the caller along with
// it.
CommandLine badUsage(const QString& problem) {
    CommandLine line;
    line.action = CommandLine::Action::BadUsage;
    line.problem = problem;
    return line;
}

// Writes to `rect` only on success. "-10,0,300,200" gives x -10, y 0, width 300 and height 200;
// "1,,3,4" does split into four parts, but the empty one is no number and fails.
bool parseRegion(const QString& text, QRect* rect) {
    const QStringList parts = text.split(u',');
    if (parts.size() != 4) return false;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // Blanks around a number are allowed, as in a quoted "0, 0, 640, 480".
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return false;
    }
    if (v[2] < 1 || v[3] < 1) return false;
    // The far edges must stay within int as well.
    if (qint64(v[0]) + v[2] > INT_MAX || qint64(v[1]) + v[3] > INT_MAX) return false;
    *rect = QRect(v[0], v[1], v[2], v[3]);
    return true;
}

// Seconds from 0 to a day, as milliseconds; none when the text is no such number.
std::optional<int> parseSeconds(const QString& text) {
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > maxDelaySeconds)
        return std::nullopt;
    // 0.25 becomes 250, and the longest time 86,400,000, which fits an int. A tiny value such as
    // 0.0004 rounds to 0, so a caller that needs more than zero has to test the result.
    return int(std::lround(seconds * 1000));
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    // A default CommandLine has the action Gui: no arguments means the windows.
    if (arguments.isEmpty()) return {};
    QCommandLineParser parser;
    // "-style" is one unknown option, not -s -t -y -l -e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const Options o;
    parser.addOptions({o.help, o.version, o.fullScreen, o.region, o.delay, o.clipboard, o.fps,
                       o.duration, o.stop});
    // parse() reports an error where process() would print it and exit by itself. Qt takes the
    // first entry for the program's name and skips it, and `arguments` comes without one, hence
    // the "orv" in front.
    if (!parser.parse(QStringList{QStringLiteral("orv")} + arguments))
        return badUsage(parser.errorText());

    CommandLine line;
    // The command is the first positional argument and the file the second. A lone "-" counts as
    // positional too, so it arrives as a file name.
    const QStringList positional = parser.positionalArguments();
    const QString command = positional.isEmpty() ? QString() : positional.first();
    const bool capture = command == captureCommand, record = command == recordCommand;
    // Help and version are looked at before the command, so they work without one and pass over
    // whatever the checks below would refuse. An option the parser does not know has already
    // failed above, even beside --help.
    if (parser.isSet(o.help)) {
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (parser.isSet(o.version)) {
        line.action = CommandLine::Action::Version;
        return line;
    }
    if (!capture && !record) {
        if (!positional.isEmpty())
            return badUsage(QStringLiteral("unknown command '%1'").arg(command));
        return badUsage(QStringLiteral("options need the command 'capture' or 'record'"));
    }
    // value() would quietly take the last of several values, so a repeated option is refused
    // instead. The plain flags are left out, as repeating one changes nothing.
    for (const QCommandLineOption* option : {&o.region, &o.delay, &o.fps, &o.duration})
        if (parser.values(*option).size() > 1)
            return badUsage(QStringLiteral("an option is given twice"));
    if (positional.size() > 2) return badUsage(QStringLiteral("more than one FILE"));
    if (positional.size() == 2) line.file = positional[1];

    if (capture) {
        for (const QCommandLineOption* option : {&o.fps, &o.duration, &o.stop})
            if (parser.isSet(*option))
                return badUsage(
                    QStringLiteral("--%1 belongs to 'record'").arg(option->names().constLast()));
        line.action = CommandLine::Action::Capture;
        line.clipboard = parser.isSet(o.clipboard);
        if (line.file.isEmpty() && !line.clipboard)
            return badUsage(QStringLiteral("capture needs a FILE, '-' or --clipboard"));
    } else {
        if (parser.isSet(o.clipboard))
            return badUsage(QStringLiteral("--clipboard belongs to 'capture'"));
        // optionNames() lists an option as often as it was given, so more than one entry means
        // another option or a second --stop. Returning here skips the demand for a FILE, and the
        // region and delay checks.
        if (parser.isSet(o.stop)) {
            if (!line.file.isEmpty() || parser.optionNames().size() > 1)
                return badUsage(QStringLiteral("--stop takes nothing else"));
            line.action = CommandLine::Action::StopRecording;
            return line;
        }
        line.action = CommandLine::Action::Record;
        // A video goes to a file: a terminal or a pipe takes no MP4, which seeks back.
        if (line.file.isEmpty() || line.file == QLatin1String("-"))
            return badUsage(QStringLiteral("record needs a FILE"));
        if (parser.isSet(o.fps)) {
            bool ok = false;
            // toInt() takes whole numbers alone, so "29.97" is refused and not cut to 29. Without
            // --fps the default in CommandLine stays.
            line.fps = parser.value(o.fps).toInt(&ok);
            if (!ok || line.fps < 1 || line.fps > maxFps)
                return badUsage(QStringLiteral("--fps wants a whole number from 1 to %1, not '%2'")
                                    .arg(maxFps)
                                    .arg(parser.value(o.fps)));
        }
        if (parser.isSet(o.duration)) {
            // Zero is refused because a durationMs of 0 means "until stopped": "0" or "0.0004"
            // would otherwise record without end.
            const std::optional<int> ms = parseSeconds(parser.value(o.duration));
            if (!ms || *ms == 0)
                return badUsage(
                    QStringLiteral("--duration wants a number of seconds above 0 up to %1, not "
                                   "'%2'")
                        .arg(maxDelaySeconds)
                        .arg(parser.value(o.duration)));
            line.durationMs = *ms;
        }
    }

    // Both commands come through here. With neither option the region stays at its default, the
    // capture frame's stored hole.
    if (parser.isSet(o.fullScreen) && parser.isSet(o.region))
        return badUsage(QStringLiteral("--full-screen and --region exclude each other"));
    if (parser.isSet(o.fullScreen)) line.region = CommandLine::Region::FullScreen;
    if (parser.isSet(o.region)) {
        line.region = CommandLine::Region::Given;
        if (!parseRegion(parser.value(o.region), &line.given))
            return badUsage(QStringLiteral("--region wants X,Y,W,H with W and H at least 1, not "
                                           "'%1'")
                                .arg(parser.value(o.region)));
    }
    // Unlike --duration, a delay of 0 is fine: it is the default and means no wait.
    if (parser.isSet(o.delay)) {
        const std::optional<int> ms = parseSeconds(parser.value(o.delay));
        if (!ms)
            return badUsage(
                QStringLiteral("--delay wants a number of seconds from 0 to %1, not '%2'")
                    .arg(maxDelaySeconds)
                    .arg(parser.value(o.delay)));
        line.delayMs = *ms;
    }
    return line;
}

// The limits, the default of 30 frames and the file types are plain text here, tied to nothing in
// the code: a change to one of them has to be made here too.
QString usageText() {
    return QStringLiteral(
        "Usage: orv\n"
        "       orv capture [--full-screen | --region X,Y,W,H] [--delay SECONDS] [--clipboard]\n"
        "                   [FILE | -]\n"
        "       orv record [--full-screen | --region X,Y,W,H] [--fps N] [--duration SECONDS]\n"
        "                  [--delay SECONDS] FILE\n"
        "       orv record --stop\n"
        "\n"
        "Without arguments, orv opens its capture frame and remote control.\n"
        "\n"
        "capture takes one picture without showing a window and exits. It copies the\n"
        "capture frame's hole as orv last stored it, unless told otherwise:\n"
        "  --full-screen      the whole primary screen\n"
        "  --region X,Y,W,H   this screen rectangle (X and Y may be negative)\n"
        "  --delay SECONDS    wait this long first\n"
        "  --clipboard        put the picture on the clipboard\n"
        "FILE's extension picks the format: .png, .jpg or .jpeg, .bmp; '-' writes PNG to\n"
        "standard output.\n"
        "\n"
        "record records the same region until --duration has passed, until it gets\n"
        "SIGINT or SIGTERM, or until 'orv record --stop' is run:\n"
        "  --fps N            frames per second, 1 to 60 (30 unless given)\n"
        "  --duration SECONDS stop after this long\n"
        "  --stop             stop the recording that runs, once its file is complete\n"
        "FILE's extension picks the format: .mp4 (H.264), .webm (VP9), .gif, .png or\n"
        ".apng (animated PNG, lossless).\n"
        "\n"
        "  -h, --help         show this help and exit\n"
        "  --version          show the version and exit\n");
}

} // namespace orv
