#include "app/ProgramStart.h"

#include "app/QtEnvironment.h"
#include "capture/ImageFiles.h"
#include "clipboard/ClipboardKeeper.h"

#include <csignal>
#include <cstring>

std::optional<int> StartProgram(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc != 2 || std::strcmp(argv[1], platform::KeepClipboardArgument) != 0) return {};
    PrepareQtEnvironment();
    int qtArgc = 1; // Qt takes no options from the command line
    return platform::runClipboardKeeper(qtArgc, argv, &WritePng);
}
