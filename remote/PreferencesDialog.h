#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TControlForm;

namespace platform {
class FileDialogs;
class HelpBook;
struct Services;
} // namespace platform

// The preferences dialog. EditPreferences fills it, runs it and applies it; the dialog itself
// only browses for a skin and opens the help.
class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    TOptionsForm(QWidget* owner, platform::FileDialogs& dialogs, platform::HelpBook& help);

    QPushButton* Button1; // OK
    QPushButton* Button2; // Cancel
    QPushButton* Button3; // Help
    QGroupBox* GroupBox2;
    QCheckBox* cbHints;
    QCheckBox* cbHide;
    QLineEdit* edSkin;
    QLabel* Label1;
    QPushButton* Button4; // browse for a skin
    QCheckBox* cbShowRulers;
    QCheckBox* cbUpdateRulers;

    void Button4Click();
    void Button3Click();

private:
    platform::FileDialogs& Dialogs;
    platform::HelpBook& Help;
};

// The preferences: the dialog over the remote control's settings, applied on OK. The
// frame is hidden while it is open.
class EditPreferences {
public:
    EditPreferences(platform::Services& services, TControlForm& remote, QWidget& frame);
    // sbPreferencesClick's work.
    void run();

private:
    platform::Services& Services;
    TControlForm& Remote;
    QWidget& Frame;
};

// The folder the skin browser starts in: the skin path up to and including its last "/",
// or `programFolder` when the path names no folder.
QString SkinBrowseFolder(const QString& skinPath, const QString& programFolder);
