#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace orv {

class DesktopSession;
class DesktopShell;
class HelpBook;

// The about box: the product's name, version and logo, the help, the maker's web site
// and a mail to its support.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    AboutBox(QWidget* owner, DesktopSession& session, DesktopShell& desktop, HelpBook& help);

    QLabel* programIcon = nullptr;
    QLabel* productName = nullptr;
    QLabel* version = nullptr;
    QPushButton* webButton = nullptr;
    QPushButton* mailButton = nullptr;
    QPushButton* helpButton = nullptr;
    QPushButton* okButton = nullptr;

    void openWebSite();
    void writeMail();
    void showHelp();

private:
    DesktopShell& m_desktop;
    HelpBook& m_help;
};

} // namespace orv
