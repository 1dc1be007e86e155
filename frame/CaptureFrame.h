#pragma once

#include "capture/CaptureFlow.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

class QPainter;

// The frame's stored rectangle: its outer bounds on the screen.
struct FrameSettings {
    int CropLeft = 0, CropTop = 0, CropWidth = 0, CropHeight = 0;
};

// The capture frame: a hollow, always-on-top window whose band carries the rulers.
// Its own sizing border surrounds the client area; the hole lets clicks through.
class TMainForm : public QWidget, public CaptureFrame {
    Q_OBJECT
public:
    // How a press on the band moves the frame: the frame follows the pointer itself and
    // its rulers update on the way, or the window manager moves it.
    enum class DragMode { Live, System };

    // Placed at `stored`; shows the rulers or the plain band, and drags in the mode that
    // `updateRulers` gives.
    TMainForm(const FrameSettings& stored, bool showRulers, bool updateRulers);
    ~TMainForm() override;

    // What is stored when the program ends.
    FrameSettings settings() const { return {x(), y(), width(), height()}; }

    bool showRulers() const { return ShowRulers; }
    void setShowRulers(bool on);
    // Takes effect at the next UpdateDragMode.
    void setUpdateRulers(bool on) { UpdateRulers = on; }
    // Chooses the drag mode from the UpdateRulers setting; used from the next press on.
    void UpdateDragMode();
    DragMode dragMode() const { return Mode; }

    int bandWidth() const { return BandWidth; }
    const QImage& patternBitmap() const { return PatternBitmap; } // the 8 x 8 stud

    // CaptureFrame.
    QWidget* frameWidget() override { return this; }
    QRect HoleScreenRect() const override;
    void RebuildFrameRegion();

    // The client area, inside the frame's own sizing border.
    int frameOffset() const { return Border; }
    int clientWidth() const { return width() - 2 * Border; }
    int clientHeight() const { return height() - 2 * Border; }
    QPoint clientOrigin() const { return pos() + QPoint(Border, Border); }
    // A shown frame reports its new place only once the window manager has made the move.
    void moveTo(QPoint topLeft);
    void setClientWidth(int w) { resize(w + 2 * Border, height()); }
    void setClientHeight(int h) { resize(width(), h + 2 * Border); }

    // The live drag: its state, and its handlers in client coordinates.
    bool isDragging() const { return Dragging; }
    QPoint dragStart() const { return {DragStartX, DragStartY}; }
    void FormMouseDown(Qt::MouseButton button, int X, int Y);
    void FormMouseMove(int X, int Y);
    void FormMouseUp(Qt::MouseButton button, int X, int Y);

signals:
    // The frame's close handler: closing it ends the program.
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const FrameSettings& stored);
    void FormResize();
    void FormPaint(QPainter& canvas); // paints the band onto the client area
    void FormClose();
    void SystemDragMouseDown(Qt::MouseButton button, int X, int Y);
    // The window messages of a move or a resize, as X11 gives them.
    void WMSizing();
    void WMMoving();
    void WMExitSizeMove();

    Qt::Edges edgesAt(QPoint windowPos) const;
    QPoint clientPoint(const QMouseEvent* event) const;
    void paintSizingBorder(QPainter& p);

    bool ShowRulers = true;
    bool UpdateRulers = true;
    DragMode Mode = DragMode::Live;
    int BandWidth = 12;
    int Border = 4;
    QImage PatternBitmap;

    bool Dragging = false;
    int DragStartX = 0;
    int DragStartY = 0;

    // X11 sends no end of a move or a resize: a pause in the move and resize events
    // stands for it.
    QTimer MoveSizeEndTimer;
    bool FallbackDrag = false; // the window manager offered no move: the live drag this once
    Qt::Edges OwnResizeEdges;  // the window manager offered no resize: the frame resizes itself
    QRect OwnResizeStart;
    QPoint OwnResizePointer;
};
