#include "app/Application.h"
#include "app/ProgramStart.h"
#include "app/QtEnvironment.h"
#include "desktop/Windows.h"
#include "pictures/PictureDecoder.h"

#include <cstdio>

using namespace orv;

// The program's windows, which `orv` without arguments starts, and the keeper of the
// clipboard they leave behind. The arguments were checked there.
int main(int argc, char** argv) {
    // Skins are decoded by this program in a process of its own.
    if (isDecoderCall(argc, argv)) return runDecoder(argc, argv);
    if (const std::optional<int> status = startProgram(argc, argv)) return *status;

    QString tried;
    if (!canConnectToDisplay(tried)) {
        std::fprintf(stderr, "orv: cannot connect to an X display (%s)\n", qPrintable(tried));
        return 1;
    }
    prepareQtEnvironment();
    // Qt's own options (-style, -reverse, -qwindowgeometry, ...) are taken from no one.
    static char name[] = "orv";
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : name, nullptr};
    Application app(qtArgc, qtArgv);
    return runOrv(app);
}
