#pragma once

#include "desktop/DesktopShell.h"

#include <QApplication>

namespace orv {

// The application object: every event runs under its guard, which keeps exceptions inside
// Qt's event dispatch and shows them in the default error report.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Where the error report goes: the desktop of the services in use (nullptr: a desktop
    // of the application's own).
    void setErrorReport(DesktopShell* desktop);
    DesktopShell* errorReport() const { return m_report; }

private:
    DesktopShell m_ownDesktop;
    DesktopShell* m_report = &m_ownDesktop;
};

// Makes the real platform services and the program over them, runs the loop until the
// remote control closes, and ends the program in order. A failed start-up is reported.
int runOrv(Application& app);

} // namespace orv
