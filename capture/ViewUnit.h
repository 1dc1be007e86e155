#pragma once

#include <QDialog>

class QLabel;
class QScrollArea;
class QStatusBar;

// The viewer: the current capture at full size, scrollable, with its size below.
class TViewForm : public QDialog {
    Q_OBJECT
public:
    explicit TViewForm(QWidget* owner);

    QScrollArea* ScrollBox1 = nullptr;
    QLabel* Image1 = nullptr; // the picture at 1:1 from the scroll box's top-left corner
    QStatusBar* StatusBar1 = nullptr;

protected:
    // Centred on the primary screen, never above or left of it.
    void showEvent(QShowEvent* event) override;
};
