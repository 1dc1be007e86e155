#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace platform {
class Desktop;
class HelpBook;
} // namespace platform

// The about box: the product's name, version and logo, the help, the maker's web site
// and a mail to its support.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(QWidget* owner, platform::Desktop& desktop, platform::HelpBook& help);

    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QPushButton* WebButton = nullptr;
    QPushButton* MailButton = nullptr;
    QPushButton* HelpButton = nullptr;
    QPushButton* OKButton = nullptr;

    void WebButtonClick();
    void MailButtonClick();
    void HelpButtonClick();

private:
    platform::Desktop& Desktop;
    platform::HelpBook& Help;
};
