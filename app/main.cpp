#include "app/Application.h"
#include "capture/ImageFiles.h"
#include "platform/ClipboardKeeper.h"
#include "platform/X11.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], platform::KeepClipboardArgument) == 0) {
        PrepareQtEnvironment();
        int qtArgc = 1; // Qt takes no options from the command line
        return platform::runClipboardKeeper(qtArgc, argv, &WritePng);
    }
    QString tried;
    if (!platform::CanConnectToDisplay(tried)) {
        std::fprintf(stderr, "orv: cannot connect to an X display (%s)\n", qPrintable(tried));
        return 1;
    }
    PrepareQtEnvironment();
    // The program reads no command line, Qt's own options (-style, -reverse,
    // -qwindowgeometry, ...) included.
    static char name[] = "orv";
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : name, nullptr};
    TApplication app(qtArgc, qtArgv);
    return RunOrv(app);
}
