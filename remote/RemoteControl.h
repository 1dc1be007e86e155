#pragma once

#include "widgets/ImageView.h"
#include "widgets/PaintBox.h"

#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

namespace orv {

struct Services;

// The remote control's part of the settings model, as stored.
struct RemoteSettings {
    int left = 0, top = 0;
    bool showRulers = true;
    bool updateRulers = true;
    bool hideRemote = true;
    bool showHint = true;
    QString skin;
    bool dragFullWindows = false; // the desktop's own setting, only read
};

// The remote control: the program's main window, a capsule-shaped, skinnable panel. Its
// buttons ask for the capture, the viewer, Save as, Print and the preferences, which the
// program's feature objects carry out; it keeps the settings model meanwhile.
class RemoteControl : public QWidget {
    Q_OBJECT
public:
    RemoteControl(Services& services, const RemoteSettings& stored);
    ~RemoteControl() override;

    // The capture frame, which this window shows, hides with the application and steps
    // aside for the about box. Set once, before the window is first shown.
    void setFrame(QWidget& frame) { m_frame = &frame; }

    // What is stored when the program ends.
    RemoteSettings settings() const;

    // The settings model.
    bool hideRemote() const { return m_hideRemote; }
    void setHideRemote(bool on) { m_hideRemote = on; }
    const QString& skin() const { return m_skin; }
    void setSkin(const QString& path) { m_skin = path; } // the picture is loadSkin's
    bool showRulers() const { return m_showRulers; }
    void setShowRulers(bool on);
    bool updateRulers() const { return m_updateRulers; }
    void setUpdateRulers(bool on);
    bool dragFullWindows() const { return m_dragFullWindows; }
    void setDragFullWindows(bool on) { m_dragFullWindows = on; }
    bool showHint() const { return m_showHint; }
    void setShowHint(bool on);

    // Replaces the body picture with a picture file. Throws on failure and keeps the
    // picture in use.
    void loadSkin(const QString& fileName);

    // Components.
    QToolButton* fullScreenButton = nullptr;
    QToolButton* captureButton = nullptr;
    QToolButton* saveButton = nullptr;
    QToolButton* printButton = nullptr;
    QToolButton* preferencesButton = nullptr;
    PaintBox* thumbnail = nullptr;
    ImageView* body = nullptr;
    QToolButton* closeButton = nullptr;
    QMenu* menu = nullptr;
    QAction* helpAction = nullptr;
    QAction* minimizeAction = nullptr;
    QAction* separatorAction = nullptr;
    QAction* exitAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* copyAction = nullptr; // Ctrl+C: the current capture onto the clipboard again
    QAction* recordAction = nullptr;
    QAction* stopRecordingAction = nullptr; // also Esc while this window has the focus

    // The handlers of the buttons and the menu.
    void requestCapture();
    void toggleFullScreen();
    void requestSave();
    void requestPrint();
    void requestPreferences();
    void requestView();
    void showMenu();
    void showMenuFromKeyboard(); // with its first item highlighted
    void minimize();
    void showAbout();
    void showHelp();
    void exitProgram();
    void copyCapture();

    // While a recording runs the menu offers "Stop recording" in place of "Record".
    void setRecording(bool on);

    // A new current capture: the thumbnail shows it, and Save as and Print are enabled.
    void setCapture(const QImage& capture);

signals:
    void captureRequested(bool hideRemote);
    void copyRequested();
    void viewRequested();
    void saveRequested();
    void printRequested();
    void preferencesRequested();
    void recordRequested();
    void stopRecordingRequested();
    void showRulersChanged(bool on);
    void updateRulersChanged(bool on);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the window itself stands on the screen. Qt's pos() is its window manager
    // frame's corner, which some give an undecorated window too (awesome, bspwm).
    QPoint place() const { return geometry().topLeft(); }
    void applySettings(const RemoteSettings& stored);
    void showFrame();
    void hideFrameWhenMinimized();
    void restoreFrame();
    void startMove(Qt::MouseButton button);
    void drawThumbnail(QPainter& canvas, const QRect& clip);

    void createComponents();
    QToolButton* createButton(const char* name, QRect place, const QString& hint,
                              const QString& description, const QString& glyph,
                              void (RemoteControl::*handler)(), const QKeySequence& key = {});
    void describeThumbnail();
    static QString hintWithKey(const QString& hint, const QKeySequence& key);
    void bodyPressed(QMouseEvent* event);

    Services& m_services;
    QWidget* m_frame = nullptr;
    QImage m_capture; // the current capture, as the thumbnail shows it

    bool m_hideRemote = true;
    QString m_skin;
    bool m_showRulers = true;
    bool m_updateRulers = true;
    bool m_dragFullWindows = false;
    bool m_showHint = true;

    // Whether the frame was visible when the application was last minimized.
    bool m_frameWasVisible = true;
    bool m_wasMinimized = false;
    // Where no window manager moves the window, it follows the pointer itself.
    bool m_ownMove = false;
    QPoint m_ownMoveGrip; // the pointer's place in the window when the move began
};

} // namespace orv
