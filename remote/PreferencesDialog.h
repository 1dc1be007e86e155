#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orv {

class RemoteControl;

class DesktopSession;
class FileDialogs;
class HelpBook;
struct Services;

// The preferences dialog. EditPreferences fills it, runs it and applies it; the dialog itself
// only browses for a skin and opens the help.
class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    PreferencesDialog(QWidget* owner, DesktopSession& session, FileDialogs& dialogs,
                      HelpBook& help);

    QPushButton* okButton;     // OK
    QPushButton* cancelButton; // Cancel
    QPushButton* helpButton;   // Help
    QGroupBox* optionsBox;
    QCheckBox* hintsBox;
    QCheckBox* hideRemoteBox;
    QLineEdit* skinEdit;
    QLabel* skinLabel;
    QPushButton* browseSkinButton; // browse for a skin
    QCheckBox* showRulersBox;
    QCheckBox* updateRulersBox;

    void browseSkin();
    void showHelp();

private:
    FileDialogs& m_dialogs;
    HelpBook& m_help;
};

// The preferences: the dialog over the remote control's settings, applied on OK. The
// frame is hidden while it is open.
class EditPreferences {
public:
    EditPreferences(Services& services, RemoteControl& remote, QWidget& frame);
    // Opens the dialog over the remote control's settings and applies them on OK.
    void run();

private:
    Services& m_services;
    RemoteControl& m_remote;
    QWidget& m_frame;
};

// The folder the skin browser starts in: the skin path up to and including its last "/",
// or `programFolder` when the path names no folder.
QString skinBrowseFolder(const QString& skinPath, const QString& programFolder);

} // namespace orv
