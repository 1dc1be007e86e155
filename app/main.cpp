#include "app/Application.h"
#include "platform/X11.h"

#include <cstdio>

int main(int argc, char** argv) {
    QString tried;
    if (!platform::CanConnectToDisplay(tried)) {
        std::fprintf(stderr, "orv: cannot connect to an X display (%s)\n", qPrintable(tried));
        return 1;
    }
    PrepareQtEnvironment();
    TApplication app(argc, argv);
    return RunOrv(app);
}
