#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The preferences dialog. The remote control fills it, runs it and applies it; the
// dialog itself only browses for a skin and opens the help.
class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TOptionsForm(QWidget* owner);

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
};

// The folder the skin browser starts in: the skin path up to and including its last "/",
// or `programFolder` when the path names no folder.
QString SkinBrowseFolder(const QString& skinPath, const QString& programFolder);
