#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

class QPainter;

// The capture frame: a hollow, always-on-top window whose band carries the rulers.
// Its own sizing border surrounds the client area; the hole lets clicks through.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    TMainForm();
    ~TMainForm() override;

    int BandWidth = 12;
    QImage PatternBitmap; // the 8 x 8 stud of the plain band

    // The hole in screen coordinates (left, top, width, height).
    QRect HoleScreenRect() const;
    void RebuildFrameRegion();
    void UpdateDragMode();

    // The outer rectangle and the client area, in the window's own terms.
    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    int FrameOffset() const { return Border; }
    int ClientWidth() const { return width() - 2 * Border; }
    int ClientHeight() const { return height() - 2 * Border; }
    QPoint ClientOrigin() const { return pos() + QPoint(Border, Border); }
    // A shown frame reports its new place only once the window manager has made the move,
    // so these separate steps are for the hidden frame; a drag moves by MoveTo.
    void SetLeft(int left) { MoveTo(QPoint(left, y())); }
    void SetTop(int top) { MoveTo(QPoint(x(), top)); }
    void MoveTo(QPoint topLeft);
    void SetClientWidth(int w) { resize(w + 2 * Border, height()); }
    void SetClientHeight(int h) { resize(width(), h + 2 * Border); }

    // Drag state of the live drag mode.
    bool Dragging = false;
    int DragStartX = 0;
    int DragStartY = 0;

    // The bound mouse handlers are the drag mode.
    using MouseButtonHandler = void (TMainForm::*)(Qt::MouseButton button, int X, int Y);
    using MouseMoveHandler = void (TMainForm::*)(int X, int Y);
    MouseButtonHandler OnMouseDown = nullptr;
    MouseMoveHandler OnMouseMove = nullptr;
    MouseButtonHandler OnMouseUp = nullptr;

    void FormMouseDown(Qt::MouseButton button, int X, int Y);
    void FormMouseMove(int X, int Y);
    void FormMouseUp(Qt::MouseButton button, int X, int Y);
    void SystemDragMouseDown(Qt::MouseButton button, int X, int Y);

    void FormCreate();
    void FormDestroy();
    void FormResize();
    void FormPaint(QPainter& canvas); // paints the band onto the client area
    void FormClose();
    void WMSizing();
    void WMMoving();
    void WMExitSizeMove();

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
    Qt::Edges edgesAt(QPoint windowPos) const;
    QPoint clientPoint(const QMouseEvent* event) const;
    void paintSizingBorder(QPainter& p);

    int Border = 4;
    QTimer ExitSizeMoveTimer;  // X11 sends no end-of-move; a pause in move events stands for it
    bool FallbackDrag = false; // the window manager offered no move: live handlers this once
    Qt::Edges OwnResizeEdges;  // the window manager offered no resize: the frame resizes itself
    QRect OwnResizeStart;
    QPoint OwnResizePointer;
};
