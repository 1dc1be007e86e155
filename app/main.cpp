#include "app/Application.h"
#include "app/CaptureCommand.h"
#include "app/CommandLine.h"
#include "platform/ClipboardKeeper.h"
#include "platform/Guard.h"
#include "platform/X11.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], platform::KeepClipboardArgument) == 0) {
        PrepareQtEnvironment();
        int qtArgc = 1; // Qt takes no options from the command line
        return platform::runClipboardKeeper(qtArgc, argv);
    }

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = ParseCommandLine(arguments);
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(qPrintable(UsageText()), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::printf("orv %s\n", ORV_VERSION);
        return 0;
    case CommandLine::Action::BadUsage:
        std::fprintf(stderr, "orv: %s\nTry 'orv --help'.\n", qPrintable(line.problem));
        return 2;
    case CommandLine::Action::Gui:
    case CommandLine::Action::Capture:
        break;
    }

    QString tried;
    if (!platform::CanConnectToDisplay(tried)) {
        std::fprintf(stderr, "orv: cannot connect to an X display (%s)\n", qPrintable(tried));
        return 1;
    }
    PrepareQtEnvironment();
    if (line.action == CommandLine::Action::Capture) return RunCaptureCommand(line);

    // Qt's own options (-style, -reverse, -qwindowgeometry, ...) are taken from no one.
    static char name[] = "orv";
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : name, nullptr};
    TApplication app(qtArgc, qtArgv);
    int status = 1; // a window that cannot be created ends the program, reported
    RunGuarded([&] { status = RunOrv(app); });
    return status;
}
