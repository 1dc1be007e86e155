#include "app/Application.h"

#include "app/Orv.h"
#include "clipboard/ClipboardKeeper.h"
#include "core/DataFolder.h"
#include "core/Signals.h"
#include "core/Translations.h"
#include "desktop/DesktopSession.h"
#include "desktop/FileDialogs.h"
#include "desktop/Guard.h"
#include "desktop/HelpBook.h"
#include "desktop/SaveDialogs.h"
#include "desktop/ScreenSources.h"
#include "desktop/Services.h"
#include "print/Printer.h"
#include "remote/RemoteControl.h"
#include "x11/ScreenGrabber.h"

namespace orv {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("orv"));      // WM_CLASS of both windows
    setDesktopFileName(QStringLiteral(ORV_APP_ID)); // the desktop entry's name
    setApplicationVersion(QStringLiteral(ORV_VERSION));
    setQuitOnLastWindowClosed(false); // closing the remote control ends the run, nothing else
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool result = false;
    runGuarded(*m_report, [&] { result = QApplication::notify(receiver, event); });
    return result;
}

void Application::setErrorReport(DesktopShell* desktop) {
    m_report = desktop ? desktop : &m_ownDesktop;
}

namespace {
// The platform as it really is.
struct RealServices {
    SessionScreenSource screen;
    std::unique_ptr<DesktopSession> session = chooseDesktopSession();
    DesktopShell desktop;
    FileDialogs fileDialogs;
    SaveDialogs saveDialogs;
    Printing printing;
    HelpBook help{desktop};
    Services services{screen, *session, desktop, fileDialogs, saveDialogs, printing, help};
};
} // namespace

int runOrv(Application& app) {
    installTranslations(app, dataFolder(QStringLiteral("translations")));
    RealServices real;
    app.setErrorReport(&real.desktop);
    int status = 1; // a window that cannot be created ends the program, reported
    runGuarded(real.desktop, [&] {
        Orv orv(real.services);
        RemoteControl& remote = orv.remote();
        installTerminationHandler(&remote, [&remote, &real] {
            real.desktop.reportOnStandardError();
            remote.close();
        });
        remote.show();
        status = app.exec();
    });
    // After the settings are stored: a hand-over may wait for a slow clipboard manager.
    real.session->keepClipboardAfterExit();
    app.setErrorReport(nullptr);
    return status;
}

} // namespace orv
