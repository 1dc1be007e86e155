#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <cmath>

namespace orv {

namespace {

const QString captureCommand = QStringLiteral("capture");

// A day is far more than any shot needs; the limit keeps the milliseconds an int.
constexpr double maxDelaySeconds = 86400;

struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{QStringLiteral("version"),
                               QStringLiteral("Show the version and exit.")};
    QCommandLineOption fullScreen{QStringLiteral("full-screen"),
                                  QStringLiteral("Capture the whole primary screen.")};
    QCommandLineOption region{QStringLiteral("region"),
                              QStringLiteral("Capture this screen rectangle."),
                              QStringLiteral("X,Y,W,H")};
    QCommandLineOption delay{QStringLiteral("delay"),
                             QStringLiteral("Wait this long before capturing."),
                             QStringLiteral("SECONDS")};
    QCommandLineOption clipboard{QStringLiteral("clipboard"),
                                 QStringLiteral("Put the picture on the clipboard.")};
};

CommandLine badUsage(const QString& problem) {
    CommandLine line;
    line.action = CommandLine::Action::BadUsage;
    line.problem = problem;
    return line;
}

bool parseRegion(const QString& text, QRect* rect) {
    const QStringList parts = text.split(u',');
    if (parts.size() != 4) return false;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return false;
    }
    if (v[2] < 1 || v[3] < 1) return false;
    // The far edges must stay within int as well.
    if (qint64(v[0]) + v[2] > INT_MAX || qint64(v[1]) + v[3] > INT_MAX) return false;
    *rect = QRect(v[0], v[1], v[2], v[3]);
    return true;
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    if (arguments.isEmpty()) return {};
    QCommandLineParser parser;
    // "-style" is one unknown option, not -s -t -y -l -e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const Options o;
    parser.addOptions({o.help, o.version, o.fullScreen, o.region, o.delay, o.clipboard});
    if (!parser.parse(QStringList{QStringLiteral("orv")} + arguments))
        return badUsage(parser.errorText());

    CommandLine line;
    const QStringList positional = parser.positionalArguments();
    const bool capture = !positional.isEmpty() && positional.first() == captureCommand;
    if (parser.isSet(o.help)) {
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (parser.isSet(o.version)) {
        line.action = CommandLine::Action::Version;
        return line;
    }
    if (!capture) {
        if (!positional.isEmpty())
            return badUsage(QStringLiteral("unknown command '%1'").arg(positional.first()));
        return badUsage(QStringLiteral("options need the command 'capture'"));
    }

    line.action = CommandLine::Action::Capture;
    if (positional.size() > 2) return badUsage(QStringLiteral("more than one FILE"));
    if (positional.size() == 2) line.file = positional[1];
    line.clipboard = parser.isSet(o.clipboard);
    if (line.file.isEmpty() && !line.clipboard)
        return badUsage(QStringLiteral("capture needs a FILE, '-' or --clipboard"));

    if (parser.isSet(o.fullScreen) && parser.isSet(o.region))
        return badUsage(QStringLiteral("--full-screen and --region exclude each other"));
    if (parser.values(o.region).size() > 1 || parser.values(o.delay).size() > 1)
        return badUsage(QStringLiteral("an option is given twice"));
    if (parser.isSet(o.fullScreen)) line.region = CommandLine::Region::FullScreen;
    if (parser.isSet(o.region)) {
        line.region = CommandLine::Region::Given;
        if (!parseRegion(parser.value(o.region), &line.given))
            return badUsage(QStringLiteral("--region wants X,Y,W,H with W and H at least 1, not "
                                           "'%1'")
                                .arg(parser.value(o.region)));
    }
    if (parser.isSet(o.delay)) {
        bool ok = false;
        const double seconds = parser.value(o.delay).toDouble(&ok);
        if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > maxDelaySeconds)
            return badUsage(
                QStringLiteral("--delay wants a number of seconds from 0 to %1, not '%2'")
                    .arg(maxDelaySeconds)
                    .arg(parser.value(o.delay)));
        line.delayMs = int(std::lround(seconds * 1000));
    }
    return line;
}

QString usageText() {
    return QStringLiteral(
        "Usage: orv\n"
        "       orv capture [--full-screen | --region X,Y,W,H] [--delay SECONDS] [--clipboard]\n"
        "                   [FILE | -]\n"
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
        "  -h, --help         show this help and exit\n"
        "  --version          show the version and exit\n");
}

} // namespace orv
