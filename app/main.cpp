#include "app/CaptureCommand.h"
#include "app/CommandLine.h"
#include "app/ProgramStart.h"
#include "app/QtEnvironment.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace orv;

namespace {

// The windows and the recorder are programs of their own, so that a capture loads none of
// their libraries. They lie beside this one in the build folder, in ORV_GUI_DIR (relative
// to this one's folder) once installed. exec keeps the process: they have its pid.
int runProgram(const char* name, char** argv) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        std::fprintf(stderr, "orv: cannot find its own folder: %s\n", error.message().c_str());
        return 1;
    }
    std::filesystem::path program;
    for (const std::filesystem::path& dir :
         {self.parent_path(), self.parent_path() / ORV_GUI_DIR}) {
        program = dir / name;
        ::execv(program.c_str(), argv);
        if (errno != ENOENT) break;
    }
    std::fprintf(stderr, "orv: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    return 1;
}

// A standard descriptor that was closed is held open on /dev/null, so that nothing this
// program opens takes its number (a picture for standard output would go down the X
// connection). Standard output is held read-only: what is written to it fails as it would
// have, with EBADF.
void holdClosedStandardDescriptors() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            ::open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY); // takes `fd`
}

// Writes `text` to standard output; a pipe or file that does not take all of it is a
// failure of the program, reported as such.
int printOut(const QByteArray& text) {
    if (std::fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size()) &&
        std::fflush(stdout) == 0)
        return 0;
    std::fprintf(stderr, "orv: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    holdClosedStandardDescriptors();
    if (const std::optional<int> status = startProgram(argc, argv)) return *status;

    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        // A name is its bytes: one that is not text in the system's encoding would be
        // written under another name, which may be another file's.
        const QByteArray bytes(argv[i]);
        arguments << QString::fromLocal8Bit(bytes);
        if (arguments.last().toLocal8Bit() != bytes) {
            std::fprintf(stderr, "orv: the argument '%s' is not text in the system's encoding\n",
                         bytes.toPercentEncoding("/ ._-,:").constData());
            return 2;
        }
    }
    const CommandLine line = parseCommandLine(arguments);
    switch (line.action) {
    case CommandLine::Action::Help:
        return printOut(usageText().toLocal8Bit());
    case CommandLine::Action::Version:
        return printOut(QByteArrayLiteral("orv " ORV_VERSION "\n"));
    case CommandLine::Action::BadUsage:
        std::fprintf(stderr, "orv: %s\nTry 'orv --help'.\n", qPrintable(line.problem));
        return 2;
    case CommandLine::Action::Gui:
        return runProgram("orv-gui", argv);
    case CommandLine::Action::Record:
    case CommandLine::Action::StopRecording:
        return runProgram("orv-record", argv);
    case CommandLine::Action::Capture:
        break;
    }
    prepareQtEnvironment(); // for the clipboard, the one part that starts Qt's window system
    return runCaptureCommand(line);
}
