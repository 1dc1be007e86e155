#include "app/Application.h"

#include "frame/MainUnit.h"
#include "platform/ClipboardKeeper.h"
#include "platform/Guard.h"
#include "platform/Signals.h"
#include "remote/ControlUnit.h"

TControlForm* ControlForm = nullptr;
TMainForm* MainForm = nullptr;

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("orv")); // WM_CLASS of both windows
    setDesktopFileName(QStringLiteral("orv"));
    setApplicationVersion(QStringLiteral(ORV_VERSION));
    setQuitOnLastWindowClosed(false); // closing the remote control ends the run, nothing else
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    bool result = false;
    RunGuarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

void TApplication::Minimize() {
    if (ControlForm) ControlForm->showMinimized();
}

int RunOrv(TApplication& app) {
    // The remote control first: the frame reads its settings while it is created.
    ControlForm = new TControlForm;
    MainForm = new TMainForm;
    InstallTerminationHandler([] {
        if (ControlForm) ControlForm->close();
    });
    ControlForm->show();
    const int status = app.exec();
    delete MainForm; // stores its rectangle first
    MainForm = nullptr;
    delete ControlForm;
    ControlForm = nullptr;
    // After the settings are stored: a hand-over may wait for a slow clipboard manager.
    platform::keepClipboardAfterExit();
    return status;
}
