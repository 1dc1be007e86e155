#pragma once

#include "desktop/DesktopShell.h"

#include <QApplication>

// The application object: every event runs under its guard, which keeps exceptions inside
// Qt's event dispatch and shows them in the default error report.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Where the error report goes: the desktop of the services in use (nullptr: a desktop
    // of the application's own).
    void setErrorReport(platform::Desktop* desktop);
    platform::Desktop* errorReport() const { return Report; }

private:
    platform::Desktop OwnDesktop;
    platform::Desktop* Report = &OwnDesktop;
};

// Makes the real platform services and the program over them, runs the loop until the
// remote control closes, and ends the program in order. A failed start-up is reported.
int RunOrv(TApplication& app);
