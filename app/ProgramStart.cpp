#include "app/ProgramStart.h"

#include "app/QtEnvironment.h"
#include "capture/ImageFiles.h"
#include "clipboard/ClipboardKeeper.h"

#include <csignal>
#include <cstring>

namespace orv {

std::optional<int> startProgram(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc != 2 || std::strcmp(argv[1], keepClipboardArgument) != 0) return {};
    prepareQtEnvironment();
    int qtArgc = 1; // Qt takes no options from the command line
    return runClipboardKeeper(qtArgc, argv, &writePng);
}

} // namespace orv
