#pragma once

#include "widgets/ImageView.h"
#include "widgets/PaintBox.h"

#include <QImage>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

namespace platform {
struct Services;
}

// The remote control's part of the settings model, as stored.
struct RemoteSettings {
    int Left = 0, Top = 0;
    bool ShowRulers = true;
    bool UpdateRulers = true;
    bool HideRemote = true;
    bool ShowHint = true;
    QString Skin;
    bool DragFullWindows = false; // the desktop's own setting, only read
};

// The remote control: the program's main window, a capsule-shaped, skinnable panel. Its
// buttons ask for the capture, the viewer, Save as, Print and the preferences, which the
// program's feature objects carry out; it keeps the settings model meanwhile.
class TControlForm : public QWidget {
    Q_OBJECT
public:
    TControlForm(platform::Services& services, const RemoteSettings& stored);
    ~TControlForm() override;

    // The capture frame, which this window shows, hides with the application and steps
    // aside for the about box. Set once, before the window is first shown.
    void setFrame(QWidget& frame) { Frame = &frame; }

    // What is stored when the program ends.
    RemoteSettings settings() const;

    // The settings model.
    bool hideRemote() const { return HideRemote; }
    void setHideRemote(bool on) { HideRemote = on; }
    const QString& skin() const { return Skin; }
    void setSkin(const QString& path) { Skin = path; } // the picture is LoadSkin's
    bool showRulers() const { return ShowRulers; }
    void setShowRulers(bool on);
    bool updateRulers() const { return UpdateRulers; }
    void setUpdateRulers(bool on);
    bool dragFullWindows() const { return DragFullWindows; }
    void setDragFullWindows(bool on) { DragFullWindows = on; }
    bool ShowHint() const { return ShowHintOn; }
    void SetShowHint(bool on);

    // Replaces the body picture with a picture file. Throws on failure and keeps the
    // picture in use.
    void LoadSkin(const QString& fileName);

    // Components.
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

    // The handlers of the buttons and the menu.
    void sbRecordClick();
    void SpeedButton1Click();
    void sbSaveClick();
    void sbPrintClick();
    void sbPreferencesClick();
    void PaintBox1DblClick();
    void sbCloseClick();
    void Minimize1Click();
    void miAboutClick();
    void Help1Click();
    void Exit1Click();

    // A new current capture: the thumbnail shows it, and Save as and Print are enabled.
    void setCapture(const QImage& capture);

signals:
    void captureRequested(bool hideRemote);
    void viewRequested();
    void saveRequested();
    void printRequested();
    void preferencesRequested();
    void showRulersChanged(bool on);
    void updateRulersChanged(bool on);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(const RemoteSettings& stored);
    void FormShow();
    void AppMinimize();
    void AppRestore();
    void imBodyMouseDown(Qt::MouseButton button);
    void PaintBox1Paint(QPainter& canvas, const QRect& clip);

    void createComponents();
    QToolButton* createSpeedButton(const char* name, QRect place, const QString& hint,
                                   const QString& glyph, void (TControlForm::*handler)());
    void bodyMouseDown(QMouseEvent* event);

    platform::Services& Services;
    QWidget* Frame = nullptr;
    QImage Image1; // the current capture, as the thumbnail shows it

    bool HideRemote = true;
    QString Skin;
    bool ShowRulers = true;
    bool UpdateRulers = true;
    bool DragFullWindows = false;
    bool ShowHintOn = true;

    // Whether the frame was visible when the application was last minimized.
    bool FrameWasVisible = true;
    bool WasMinimized = false;
    // Where no window manager moves the window, it follows the pointer itself.
    bool OwnMove = false;
    QPoint OwnMoveGrip; // the pointer's place in the window when the move began
};
