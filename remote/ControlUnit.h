#pragma once

#include "platform/PaintBox.h"
#include "remote/Components.h"

#include <QImage>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

// Kept between openings of the save dialog for the whole run.
struct TSaveDialog {
    int FilterIndex = 1;
    QString FileName;
};

// The remote control: the program's main window, a capsule-shaped, skinnable panel.
class TControlForm : public QWidget {
    Q_OBJECT
public:
    TControlForm();
    ~TControlForm() override;

    // The settings model.
    bool HideRemote = true;
    QString Skin;
    bool ShowRulers = true;
    bool UpdateRulers = true;
    bool DragFullWindows = false;

    bool ShowHint() const { return ShowHintOn; }
    void SetShowHint(bool on);

    // Components.
    QImage Image1; // the current capture: an image control that is never shown
    TSaveDialog SaveDialog1;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* sbRecord = nullptr;
    QToolButton* sbSave = nullptr;
    QToolButton* sbPrint = nullptr;
    QToolButton* sbPreferences = nullptr;
    TPaintBox* PaintBox1 = nullptr;
    TImage* imBody = nullptr;
    QToolButton* sbClose = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Help1 = nullptr;
    QAction* Minimize1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* miAbout = nullptr;

    void LoadSkin(const QString& fileName);

    void FormCreate();
    void FormShow();
    void FormDestroy();
    void AppMinimize();
    void AppRestore();
    void imBodyMouseDown(Qt::MouseButton button);
    void sbCloseClick();
    void Minimize1Click();
    void miAboutClick();
    void Help1Click();
    void Exit1Click();
    void sbRecordClick();
    void SpeedButton1Click();
    void PaintBox1Paint(QPainter& canvas, const QRect& clip);
    void PaintBox1DblClick();
    void sbSaveClick();
    void SaveDialog1TypeChange();
    void sbPrintClick();
    void sbPreferencesClick();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateComponents();
    QToolButton* CreateSpeedButton(const char* name, QRect place, const QString& hint,
                                   const QString& glyph, void (TControlForm::*handler)());
    void BodyMouseDown(QMouseEvent* event);

    bool ShowHintOn = true;
    bool WasMinimized = false;
    // Where no window manager moves the window, it follows the pointer itself.
    bool OwnMove = false;
    QPoint OwnMoveGrip; // the pointer's place in the window when the move began
};

// Whether the frame was visible when the application was last minimized.
extern bool FrameWasVisible;
