#include "app/CaptureCommand.h"
#include "app/CommandLine.h"
#include "app/ProgramStart.h"
#include "app/QtEnvironment.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

using namespace orv;

namespace {

// The windows are a program of their own, so that the command line loads none of their
// libraries. It lies beside this one in the build folder, in ORV_GUI_DIR (relative to
// this one's folder) once installed. exec keeps the process: the windows have its pid.
int runWindows(char** argv) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::fprintf(stderr, "orv: cannot find its own folder: %s\n", error.message().c_str());
        return 1;
    }
    std::filesystem::path program;
    for (const std::filesystem::path& dir :
         {self.parent_path(), self.parent_path() / ORV_GUI_DIR}) {
        program = dir / "orv-gui";
        ::execv(program.c_str(), argv);
        if (errno != ENOENT) break;
    }
    std::fprintf(stderr, "orv: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> status = startProgram(argc, argv)) return *status;

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(qPrintable(usageText()), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::printf("orv %s\n", ORV_VERSION);
        return 0;
    case CommandLine::Action::BadUsage:
        std::fprintf(stderr, "orv: %s\nTry 'orv --help'.\n", qPrintable(line.problem));
        return 2;
    case CommandLine::Action::Gui:
        return runWindows(argv);
    case CommandLine::Action::Capture:
        break;
    }
    prepareQtEnvironment(); // for the clipboard, the one part that starts Qt's window system
    return runCaptureCommand(line);
}
