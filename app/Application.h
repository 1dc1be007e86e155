#pragma once

#include <QApplication>
#include <QString>

class TControlForm;
class TMainForm;

// The two permanent windows, reachable for the whole run.
extern TControlForm* ControlForm;
extern TMainForm* MainForm;

// The application object: title, help file, minimize and restore, and the guard
// that keeps every exception inside Qt's event dispatch.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    QString Title = QStringLiteral("Orvilo!");
    QString HelpFile = QStringLiteral("orv.hlp");

    void Minimize();
};

// Creates both windows in their order, runs the loop and destroys them in reverse order.
int RunOrv(TApplication& app);
