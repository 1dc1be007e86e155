#pragma once

#include "capture/CaptureFlow.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

class QPainter;

namespace orv {

class DesktopSession;

// The frame's stored rectangle: its outer bounds on the screen.
struct FrameSettings {
    int cropLeft = 0, cropTop = 0, cropWidth = 0, cropHeight = 0;
};

// The capture frame: a hollow, always-on-top window whose band carries the rulers.
// Its own sizing border surrounds the client area; the hole lets clicks through.
class CaptureFrame : public QWidget, public FrameHole {
    Q_OBJECT
public:
    // How a press on the band moves the frame: the frame follows the pointer itself and
    // its rulers update on the way, or the window manager moves it.
    enum class DragMode { Live, System };

    // Placed at `stored`; shows the rulers or the plain band, and drags in the mode that
    // `updateRulers` gives.
    CaptureFrame(DesktopSession& session, const FrameSettings& stored, bool showRulers,
                 bool updateRulers);
    ~CaptureFrame() override;

    // What is stored when the program ends.
    FrameSettings settings() const { return {place().x(), place().y(), width(), height()}; }

    bool showRulers() const { return m_showRulers; }
    void setShowRulers(bool on);
    // Takes effect at the next updateDragMode.
    void setUpdateRulers(bool on) { m_updateRulers = on; }
    // Chooses the drag mode from the UpdateRulers setting; used from the next press on.
    void updateDragMode();
    DragMode dragMode() const { return m_dragMode; }

    int bandWidth() const { return m_bandWidth; }
    const QImage& patternBitmap() const { return m_patternBitmap; } // the 8 x 8 stud

    // CaptureFrame.
    QWidget* frameWidget() override { return this; }
    QRect holeScreenRect() const override;
    void rebuildFrameRegion();

    // The client area, inside the frame's own sizing border.
    int frameOffset() const { return m_border; }
    int clientWidth() const { return width() - 2 * m_border; }
    int clientHeight() const { return height() - 2 * m_border; }
    QPoint clientOrigin() const { return place() + QPoint(m_border, m_border); }
    // Where the window itself stands on the screen. Qt's pos() is its window manager
    // frame's corner, which some give an undecorated window too (awesome, bspwm).
    QPoint place() const { return geometry().topLeft(); }
    // A shown frame reports its new place only once the window manager has made the move.
    void moveTo(QPoint topLeft);
    void setClientWidth(int w) { resize(w + 2 * m_border, height()); }
    void setClientHeight(int h) { resize(width(), h + 2 * m_border); }

    // While a recording runs the band is red and a stop button sits in its top left
    // corner, outside the hole; the frame refuses to be moved or resized (the cursor says
    // so), since the recording keeps the place it began at.
    void setRecording(bool on);
    bool isRecording() const { return m_recording; }
    // The stop button, in window coordinates.
    QRect stopButtonRect() const { return {m_border, m_border, m_bandWidth, m_bandWidth}; }

    // The live drag: its state, and its handlers in client coordinates.
    bool isDragging() const { return m_dragging; }
    QPoint dragStart() const { return {m_dragStartX, m_dragStartY}; }
    void dragPress(Qt::MouseButton button, int clientX, int clientY);
    void dragMove(int clientX, int clientY);
    void dragRelease(Qt::MouseButton button, int clientX, int clientY);

signals:
    // The frame's close handler: closing it ends the program.
    void closed();
    // The stop button was clicked while recording.
    void stopRequested();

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
    void applySettings(const FrameSettings& stored);
    void keepMinimumSize();
    void drawBand(QPainter& canvas); // paints the band onto the client area
    void reportClosed();
    void startSystemDrag(Qt::MouseButton button, int clientX, int clientY);
    // The window messages of a move or a resize, as X11 gives them.
    void followResize();
    void followMove();
    void finishMoveResize();
    void describeHole();

    Qt::Edges edgesAt(QPoint windowPos) const;
    QPoint clientPoint(const QMouseEvent* event) const;
    void paintSizingBorder(QPainter& p);

    DesktopSession& m_session;
    bool m_showRulers = true;
    bool m_updateRulers = true;
    DragMode m_dragMode = DragMode::Live;
    int m_bandWidth = 12;
    int m_border = 4;
    QImage m_patternBitmap;

    bool m_recording = false;
    bool m_dragging = false;
    int m_dragStartX = 0;
    int m_dragStartY = 0;

    // X11 sends no end of a move or a resize: a pause in the move and resize events
    // stands for it.
    QTimer m_moveResizeEndTimer;
    bool m_fallbackDrag = false; // the window manager offered no move: the live drag this once
    Qt::Edges m_ownResizeEdges;  // the window manager offered no resize: the frame resizes itself
    QRect m_ownResizeStart;
    QPoint m_ownResizePointer;
};

} // namespace orv
