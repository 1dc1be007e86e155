#include "app/Application.h"

#include "app/Orv.h"
#include "clipboard/ClipboardKeeper.h"
#include "core/Signals.h"
#include "desktop/FileDialogs.h"
#include "desktop/Guard.h"
#include "desktop/HelpBook.h"
#include "desktop/SaveDialogs.h"
#include "desktop/ScreenSources.h"
#include "desktop/Services.h"
#include "print/Printer.h"
#include "remote/RemoteControl.h"
#include "x11/ScreenGrabber.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("orv")); // WM_CLASS of both windows
    setDesktopFileName(QStringLiteral("orv"));
    setApplicationVersion(QStringLiteral(ORV_VERSION));
    setQuitOnLastWindowClosed(false); // closing the remote control ends the run, nothing else
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    bool result = false;
    RunGuarded(*Report, [&] { result = QApplication::notify(receiver, event); });
    return result;
}

void TApplication::setErrorReport(platform::Desktop* desktop) {
    Report = desktop ? desktop : &OwnDesktop;
}

namespace {
// The platform as it really is.
struct RealServices {
    platform::SessionScreenSource screen;
    platform::Desktop desktop;
    platform::FileDialogs fileDialogs;
    platform::SaveDialogs saveDialogs;
    platform::Printing printing;
    platform::HelpBook help{desktop};
    platform::Services services{screen, desktop, fileDialogs, saveDialogs, printing, help};
};
} // namespace

int RunOrv(TApplication& app) {
    RealServices real;
    app.setErrorReport(&real.desktop);
    int status = 1; // a window that cannot be created ends the program, reported
    RunGuarded(real.desktop, [&] {
        Orv orv(real.services);
        TControlForm& remote = orv.remote();
        InstallTerminationHandler(&remote, [&remote] { remote.close(); });
        remote.show();
        status = app.exec();
    });
    // After the settings are stored: a hand-over may wait for a slow clipboard manager.
    platform::keepClipboardAfterExit();
    app.setErrorReport(nullptr);
    return status;
}
