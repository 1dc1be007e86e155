#include "frame/CaptureFrame.h"

#include "desktop/DesktopSession.h"
#include "desktop/Screen.h"
#include "frame/FrameGeometry.h"
#include "frame/Rulers.h"
#include "widgets/Canvas.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace orv {

CaptureFrame::CaptureFrame(DesktopSession& session, const FrameSettings& stored, bool showRulers,
                           bool updateRulers)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_session(session), m_showRulers(showRulers), m_updateRulers(updateRulers) {
    setWindowTitle(tr("ORV! Capture frame"));
    m_session.floatAtOwnGeometry(this);
    m_session.seeThroughWhereShapesAreIgnored(this);
    setAttribute(Qt::WA_OpaquePaintEvent); // every paint covers the window: no erase
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true); // resize cursors over the sizing border
    setFocusPolicy(Qt::StrongFocus);
    // Each showing (after every dialog) would take the keyboard from the remote control.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_moveResizeEndTimer.setSingleShot(true);
    m_moveResizeEndTimer.setInterval(150);
    connect(&m_moveResizeEndTimer, &QTimer::timeout, this, &CaptureFrame::finishMoveResize);
    applySettings(stored);
}

CaptureFrame::~CaptureFrame() = default;

void CaptureFrame::applySettings(const FrameSettings& stored) {
    updateDragMode();
    m_dragging = false;

    const int ppi = screenPixelsPerInch();
    m_bandWidth = bandWidthForPpi(ppi);
    m_border = sizingBorderForPpi(ppi);
    const int minimum = minimumClientSize(m_bandWidth) + 2 * m_border;
    setMinimumSize(minimum, minimum);

    // A small raised stud lit from the top left, in the colours of this moment.
    const QPalette pal = palette();
    m_patternBitmap = QImage(8, 8, QImage::Format_RGB32);
    m_patternBitmap.fill(pal.color(QPalette::Button));
    for (int oy : {0, 4})
        for (int ox : {0, 4}) {
            for (QPoint p : {QPoint(1, 0), QPoint(2, 0), QPoint(0, 1), QPoint(0, 2)})
                m_patternBitmap.setPixelColor(p + QPoint(ox, oy), pal.color(QPalette::Light));
            for (QPoint p : {QPoint(3, 1), QPoint(3, 2), QPoint(1, 3), QPoint(2, 3)})
                m_patternBitmap.setPixelColor(p + QPoint(ox, oy), pal.color(QPalette::Dark));
        }

    moveTo(QPoint(stored.cropLeft, place().y()));
    moveTo(QPoint(place().x(), stored.cropTop));
    resize(stored.cropWidth, height());
    resize(width(), stored.cropHeight);

    finishMoveResize();
}

void CaptureFrame::setShowRulers(bool on) {
    m_showRulers = on;
    update();
}

void CaptureFrame::moveTo(QPoint topLeft) {
    m_session.moveWindow(this, topLeft);
}

QRect CaptureFrame::holeScreenRect() const {
    return holeRect(clientOrigin(), QSize(clientWidth(), clientHeight()), m_bandWidth);
}

void CaptureFrame::rebuildFrameRegion() {
    const QRect hole(m_border + m_bandWidth, m_border + m_bandWidth,
                     clientWidth() - 2 * m_bandWidth, clientHeight() - 2 * m_bandWidth);
    m_session.setWindowRegion(this, QRegion(0, 0, width(), height()) - QRegion(hole));
}

void CaptureFrame::keepMinimumSize() {
    if (clientWidth() <= 2 * m_bandWidth) setClientWidth(minimumClientSize(m_bandWidth));
    if (clientHeight() <= 2 * m_bandWidth) setClientHeight(minimumClientSize(m_bandWidth));
}

void CaptureFrame::followResize() {
    rebuildFrameRegion();
    update();
}

void CaptureFrame::followMove() {
    update();
}

void CaptureFrame::finishMoveResize() {
    rebuildFrameRegion();
    update();
    describeHole();
}

// For screen readers: what the rulers show.
void CaptureFrame::describeHole() {
    const QRect hole = holeScreenRect();
    setAccessibleDescription(tr("The hole: %1 x %2 pixels at %3, %4 on the screen")
                                 .arg(hole.width())
                                 .arg(hole.height())
                                 .arg(hole.x())
                                 .arg(hole.y()));
}

void CaptureFrame::reportClosed() {
    emit closed();
}

// --- drag modes -----------------------------------------------------------------

void CaptureFrame::updateDragMode() {
    // Where the frame's own moves overshoot, the platform's move takes it in both modes,
    // live: the rulers follow each step.
    m_dragMode =
        m_updateRulers && m_session.ownMovesFollowPointer() ? DragMode::Live : DragMode::System;
}

void CaptureFrame::dragPress(Qt::MouseButton button, int clientX, int clientY) {
    if (button != Qt::LeftButton) return;
    m_dragging = true;
    m_dragStartX = clientX;
    m_dragStartY = clientY;
}

void CaptureFrame::dragMove(int clientX, int clientY) {
    if (!m_dragging) return;
    moveTo(place() + QPoint(clientX - m_dragStartX, clientY - m_dragStartY));
    update();
}

void CaptureFrame::dragRelease(Qt::MouseButton, int clientX, int clientY) {
    if (!m_dragging) return;
    moveTo(place() + QPoint(clientX - m_dragStartX, clientY - m_dragStartY));
    m_dragging = false;
}

void CaptureFrame::startSystemDrag(Qt::MouseButton button, int clientX, int clientY) {
    const QPoint press = mapToGlobal(QPoint(clientX + m_border, clientY + m_border));
    if (m_session.startSystemMoveResize(this, press, {}, button)) return;
    // No move from the window manager: this drag is the frame's own, for any button.
    m_fallbackDrag = true;
    dragPress(Qt::LeftButton, clientX, clientY);
}

// --- events ---------------------------------------------------------------------

Qt::Edges CaptureFrame::edgesAt(QPoint p) const {
    const int corner = m_border + m_bandWidth;
    Qt::Edges edges;
    const bool inBorder = p.x() < m_border || p.y() < m_border || p.x() >= width() - m_border ||
                          p.y() >= height() - m_border;
    if (!inBorder) return edges;
    if (p.x() < corner) edges |= Qt::LeftEdge;
    if (p.x() >= width() - corner) edges |= Qt::RightEdge;
    if (p.y() < corner) edges |= Qt::TopEdge;
    if (p.y() >= height() - corner) edges |= Qt::BottomEdge;
    return edges;
}

static Qt::CursorShape cursorFor(Qt::Edges e) {
    if (e == (Qt::LeftEdge | Qt::TopEdge) || e == (Qt::RightEdge | Qt::BottomEdge))
        return Qt::SizeFDiagCursor;
    if (e == (Qt::RightEdge | Qt::TopEdge) || e == (Qt::LeftEdge | Qt::BottomEdge))
        return Qt::SizeBDiagCursor;
    if (e & (Qt::LeftEdge | Qt::RightEdge)) return Qt::SizeHorCursor;
    if (e & (Qt::TopEdge | Qt::BottomEdge)) return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

void CaptureFrame::setRecording(bool on) {
    m_recording = on;
    unsetCursor();
    update();
}

void CaptureFrame::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (m_recording) {
        if (event->button() == Qt::LeftButton && stopButtonRect().contains(p)) emit stopRequested();
        return;
    }
    if (const Qt::Edges edges = edgesAt(p)) {
        if (event->button() != Qt::LeftButton) return;
        if (m_session.startSystemMoveResize(this, event->globalPosition().toPoint(), edges)) return;
        m_ownResizeEdges = edges;
        m_ownResizeStart = geometry();
        m_ownResizePointer = event->globalPosition().toPoint();
        return;
    }
    if (m_dragMode == DragMode::Live)
        dragPress(event->button(), p.x() - m_border, p.y() - m_border);
    else
        startSystemDrag(event->button(), p.x() - m_border, p.y() - m_border);
}

// The movement handlers take client coordinates from the pointer's global position and
// the frame's last reported place, not the event's own window coordinates: those are
// relative to wherever the window was when the event was made, and moves the window
// manager has still to carry out would be counted again.
QPoint CaptureFrame::clientPoint(const QMouseEvent* event) const {
    return event->globalPosition().toPoint() - clientOrigin();
}

void CaptureFrame::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (m_recording) {
        setCursor(stopButtonRect().contains(p) ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
        return;
    }
    if (m_ownResizeEdges) {
        const QPoint d = event->globalPosition().toPoint() - m_ownResizePointer;
        QRect r = m_ownResizeStart;
        if (m_ownResizeEdges & Qt::LeftEdge)
            r.setLeft(std::min(r.left() + d.x(), r.right() - minimumWidth() + 1));
        if (m_ownResizeEdges & Qt::RightEdge) r.setRight(r.right() + d.x());
        if (m_ownResizeEdges & Qt::TopEdge)
            r.setTop(std::min(r.top() + d.y(), r.bottom() - minimumHeight() + 1));
        if (m_ownResizeEdges & Qt::BottomEdge) r.setBottom(r.bottom() + d.y());
        m_session.setWindowGeometry(this, r);
        return;
    }
    if (event->buttons() == Qt::NoButton) setCursor(cursorFor(edgesAt(p)));
    const QPoint c = clientPoint(event);
    if (m_fallbackDrag || m_dragMode == DragMode::Live) dragMove(c.x(), c.y());
}

void CaptureFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (m_recording) return;
    const QPoint c = clientPoint(event);
    if (m_ownResizeEdges) {
        m_ownResizeEdges = {};
        finishMoveResize();
        return;
    }
    if (m_fallbackDrag) {
        dragRelease(event->button(), c.x(), c.y());
        m_fallbackDrag = false;
        finishMoveResize();
    } else if (m_dragMode == DragMode::Live) {
        dragRelease(event->button(), c.x(), c.y());
    }
}

void CaptureFrame::keyPressEvent(QKeyEvent* event) {
    event->accept(); // no key moves or resizes the frame
}

void CaptureFrame::closeEvent(QCloseEvent* event) {
    reportClosed();
    event->accept(); // the frame itself just hides
}

void CaptureFrame::showEvent(QShowEvent* event) {
    m_session.skipTaskbar(this);
    QWidget::showEvent(event);
}

void CaptureFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    keepMinimumSize();
    followResize();
    m_moveResizeEndTimer.start();
}

// Every move is the window manager's report, live drags included: it alone says where
// the frame is.
void CaptureFrame::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    followMove();
    m_moveResizeEndTimer.start();
}

void CaptureFrame::paintSizingBorder(QPainter& p) {
    const QBrush face = palette().button();
    p.fillRect(QRect(0, 0, width(), m_border), face);
    p.fillRect(QRect(0, height() - m_border, width(), m_border), face);
    p.fillRect(QRect(0, m_border, m_border, height() - 2 * m_border), face);
    p.fillRect(QRect(width() - m_border, m_border, m_border, height() - 2 * m_border), face);
    qDrawWinPanel(&p, rect(), palette(), false);
}

// Qt's backing store is the offscreen surface: the band is composed there and reaches
// the screen in one flush. Only the band is painted; the hole is never shown.
void CaptureFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintSizingBorder(p);
    p.translate(m_border, m_border);
    drawBand(p);
    if (m_recording) {
        // Red over the whole band, and a white stop square in its corner.
        const QRect hole = holeScreenRect().translated(-clientOrigin());
        p.save();
        p.setClipRegion(QRegion(0, 0, clientWidth(), clientHeight()) - hole);
        p.fillRect(0, 0, clientWidth(), clientHeight(), QColor(220, 0, 0));
        p.restore();
        const int inset = m_bandWidth / 4;
        p.fillRect(stopButtonRect()
                       .translated(-m_border, -m_border)
                       .adjusted(inset, inset, -inset, -inset),
                   Qt::white);
    }
    if (testAttribute(Qt::WA_TranslucentBackground)) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(holeScreenRect().translated(-clientOrigin()), Qt::transparent);
    }
}

void CaptureFrame::drawBand(QPainter& painter) {
    Canvas canvas(painter, screenPixelsPerInch());
    const QPoint origin = clientOrigin();
    // The system colours of this moment.
    paintBand(canvas, {clientWidth(), clientHeight(), m_bandWidth, origin.x(), origin.y()},
              m_showRulers, bandColours(palette()), m_patternBitmap);
}

} // namespace orv
