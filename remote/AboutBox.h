#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

// The about box: the product's name, version and logo, the help, the maker's web site
// and a mail to its support.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner);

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

    // Runs the box modally. Tests set RunModal to act on the box instead of a modal loop.
    int ShowModal();
    static inline std::function<int(TAboutBox&)> RunModal;
};
