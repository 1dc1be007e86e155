#include "app/Application.h"
#include "app/QtEnvironment.h"
#include "platform/ClipboardKeeper.h"
#include "platform/Guard.h"
#include "platform/X11.h"

#include <cstdio>
#include <cstring>

// The program's windows, which `orv` without arguments starts, and the keeper of the
// clipboard they leave behind. The arguments were checked there.
int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], platform::KeepClipboardArgument) == 0) {
        PrepareQtEnvironment();
        int qtArgc = 1; // Qt takes no options from the command line
        return platform::runClipboardKeeper(qtArgc, argv);
    }

    QString tried;
    if (!platform::CanConnectToDisplay(tried)) {
        std::fprintf(stderr, "orv: cannot connect to an X display (%s)\n", qPrintable(tried));
        return 1;
    }
    PrepareQtEnvironment();
    // Qt's own options (-style, -reverse, -qwindowgeometry, ...) are taken from no one.
    static char name[] = "orv";
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : name, nullptr};
    TApplication app(qtArgc, qtArgv);
    int status = 1; // a window that cannot be created ends the program, reported
    RunGuarded([&] { status = RunOrv(app); });
    return status;
}
