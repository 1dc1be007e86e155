#include "frame/CaptureFrame.h"

#include "desktop/Screen.h"
#include "desktop/WindowRegion.h"
#include "desktop/Windows.h"
#include "frame/FrameGeometry.h"
#include "frame/Rulers.h"
#include "widgets/Canvas.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

TMainForm::TMainForm(const FrameSettings& stored, bool showRulers, bool updateRulers)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ShowRulers(showRulers), UpdateRulers(updateRulers) {
    setWindowTitle(QStringLiteral("ORV! Capture frame"));
    platform::FloatAtOwnGeometry(this);
    platform::SeeThroughWhereShapesAreIgnored(this);
    setAttribute(Qt::WA_OpaquePaintEvent); // every paint covers the window: no erase
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true); // resize cursors over the sizing border
    setFocusPolicy(Qt::StrongFocus);
    MoveSizeEndTimer.setSingleShot(true);
    MoveSizeEndTimer.setInterval(150);
    connect(&MoveSizeEndTimer, &QTimer::timeout, this, &TMainForm::WMExitSizeMove);
    FormCreate(stored);
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate(const FrameSettings& stored) {
    UpdateDragMode();
    Dragging = false;

    const int ppi = platform::ScreenPixelsPerInch();
    BandWidth = BandWidthForPpi(ppi);
    Border = SizingBorderForPpi(ppi);
    const int minimum = MinimumClientSize(BandWidth) + 2 * Border;
    setMinimumSize(minimum, minimum);

    // A small raised stud lit from the top left, in the colours of this moment.
    const QPalette pal = palette();
    PatternBitmap = QImage(8, 8, QImage::Format_RGB32);
    PatternBitmap.fill(pal.color(QPalette::Button));
    for (int oy : {0, 4})
        for (int ox : {0, 4}) {
            for (QPoint p : {QPoint(1, 0), QPoint(2, 0), QPoint(0, 1), QPoint(0, 2)})
                PatternBitmap.setPixelColor(p + QPoint(ox, oy), pal.color(QPalette::Light));
            for (QPoint p : {QPoint(3, 1), QPoint(3, 2), QPoint(1, 3), QPoint(2, 3)})
                PatternBitmap.setPixelColor(p + QPoint(ox, oy), pal.color(QPalette::Dark));
        }

    moveTo(QPoint(stored.CropLeft, y()));
    moveTo(QPoint(x(), stored.CropTop));
    resize(stored.CropWidth, height());
    resize(width(), stored.CropHeight);

    WMExitSizeMove();
}

void TMainForm::setShowRulers(bool on) {
    ShowRulers = on;
    update();
}

void TMainForm::moveTo(QPoint topLeft) {
    platform::MoveWindow(this, topLeft);
}

QRect TMainForm::HoleScreenRect() const {
    return HoleRect(clientOrigin(), QSize(clientWidth(), clientHeight()), BandWidth);
}

void TMainForm::RebuildFrameRegion() {
    const QRect hole(Border + BandWidth, Border + BandWidth, clientWidth() - 2 * BandWidth,
                     clientHeight() - 2 * BandWidth);
    platform::SetWindowRegion(this, QRegion(0, 0, width(), height()) - QRegion(hole));
}

void TMainForm::FormResize() {
    if (clientWidth() <= 2 * BandWidth) setClientWidth(MinimumClientSize(BandWidth));
    if (clientHeight() <= 2 * BandWidth) setClientHeight(MinimumClientSize(BandWidth));
}

void TMainForm::WMSizing() {
    RebuildFrameRegion();
    update();
}

void TMainForm::WMMoving() {
    update();
}

void TMainForm::WMExitSizeMove() {
    RebuildFrameRegion();
    update();
}

void TMainForm::FormClose() {
    emit closed();
}

// --- drag modes -----------------------------------------------------------------

void TMainForm::UpdateDragMode() {
    // Where the frame's own moves overshoot, the platform's move takes it in both modes,
    // live: the rulers follow each step.
    Mode =
        UpdateRulers && !platform::UnderWlrootsWindowManager() ? DragMode::Live : DragMode::System;
}

void TMainForm::FormMouseDown(Qt::MouseButton button, int X, int Y) {
    if (button != Qt::LeftButton) return;
    Dragging = true;
    DragStartX = X;
    DragStartY = Y;
}

void TMainForm::FormMouseMove(int X, int Y) {
    if (!Dragging) return;
    moveTo(QPoint(x() + X - DragStartX, y() + Y - DragStartY));
    update();
}

void TMainForm::FormMouseUp(Qt::MouseButton, int X, int Y) {
    if (!Dragging) return;
    moveTo(QPoint(x() + X - DragStartX, y() + Y - DragStartY));
    Dragging = false;
}

void TMainForm::SystemDragMouseDown(Qt::MouseButton button, int X, int Y) {
    const QPoint press = mapToGlobal(QPoint(X + Border, Y + Border));
    if (platform::StartSystemMoveResize(this, press, {}, button)) return;
    // No move from the window manager: this drag is the frame's own, for any button.
    FallbackDrag = true;
    FormMouseDown(Qt::LeftButton, X, Y);
}

// --- events ---------------------------------------------------------------------

Qt::Edges TMainForm::edgesAt(QPoint p) const {
    const int corner = Border + BandWidth;
    Qt::Edges edges;
    const bool inBorder =
        p.x() < Border || p.y() < Border || p.x() >= width() - Border || p.y() >= height() - Border;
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

void TMainForm::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (const Qt::Edges edges = edgesAt(p)) {
        if (event->button() != Qt::LeftButton) return;
        if (platform::StartSystemMoveResize(this, event->globalPosition().toPoint(), edges)) return;
        OwnResizeEdges = edges;
        OwnResizeStart = geometry();
        OwnResizePointer = event->globalPosition().toPoint();
        return;
    }
    if (Mode == DragMode::Live)
        FormMouseDown(event->button(), p.x() - Border, p.y() - Border);
    else
        SystemDragMouseDown(event->button(), p.x() - Border, p.y() - Border);
}

// The movement handlers take client coordinates from the pointer's global position and
// the frame's last reported place, not the event's own window coordinates: those are
// relative to wherever the window was when the event was made, and moves the window
// manager has still to carry out would be counted again.
QPoint TMainForm::clientPoint(const QMouseEvent* event) const {
    return event->globalPosition().toPoint() - clientOrigin();
}

void TMainForm::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (OwnResizeEdges) {
        const QPoint d = event->globalPosition().toPoint() - OwnResizePointer;
        QRect r = OwnResizeStart;
        if (OwnResizeEdges & Qt::LeftEdge)
            r.setLeft(std::min(r.left() + d.x(), r.right() - minimumWidth() + 1));
        if (OwnResizeEdges & Qt::RightEdge) r.setRight(r.right() + d.x());
        if (OwnResizeEdges & Qt::TopEdge)
            r.setTop(std::min(r.top() + d.y(), r.bottom() - minimumHeight() + 1));
        if (OwnResizeEdges & Qt::BottomEdge) r.setBottom(r.bottom() + d.y());
        setGeometry(r);
        return;
    }
    if (event->buttons() == Qt::NoButton) setCursor(cursorFor(edgesAt(p)));
    const QPoint c = clientPoint(event);
    if (FallbackDrag || Mode == DragMode::Live) FormMouseMove(c.x(), c.y());
}

void TMainForm::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint c = clientPoint(event);
    if (OwnResizeEdges) {
        OwnResizeEdges = {};
        WMExitSizeMove();
        return;
    }
    if (FallbackDrag) {
        FormMouseUp(event->button(), c.x(), c.y());
        FallbackDrag = false;
        WMExitSizeMove();
    } else if (Mode == DragMode::Live) {
        FormMouseUp(event->button(), c.x(), c.y());
    }
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    event->accept(); // no key moves or resizes the frame
}

void TMainForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept(); // the frame itself just hides
}

void TMainForm::showEvent(QShowEvent* event) {
    platform::SkipTaskbar(this);
    QWidget::showEvent(event);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
    WMSizing();
    MoveSizeEndTimer.start();
}

// Every move is the window manager's report, live drags included: it alone says where
// the frame is.
void TMainForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    WMMoving();
    MoveSizeEndTimer.start();
}

void TMainForm::paintSizingBorder(QPainter& p) {
    const QBrush face = palette().button();
    p.fillRect(QRect(0, 0, width(), Border), face);
    p.fillRect(QRect(0, height() - Border, width(), Border), face);
    p.fillRect(QRect(0, Border, Border, height() - 2 * Border), face);
    p.fillRect(QRect(width() - Border, Border, Border, height() - 2 * Border), face);
    qDrawWinPanel(&p, rect(), palette(), false);
}

// Qt's backing store is the offscreen surface: the band is composed there and reaches
// the screen in one flush. Only the band is painted; the hole is never shown.
void TMainForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintSizingBorder(p);
    p.translate(Border, Border);
    FormPaint(p);
    if (testAttribute(Qt::WA_TranslucentBackground)) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(HoleScreenRect().translated(-clientOrigin()), Qt::transparent);
    }
}

void TMainForm::FormPaint(QPainter& painter) {
    const QPalette pal = palette(); // the system colours of this moment
    TCanvas canvas(painter, platform::ScreenPixelsPerInch());
    const QPoint origin = clientOrigin();
    PaintBand(canvas, {clientWidth(), clientHeight(), BandWidth, origin.x(), origin.y()},
              ShowRulers,
              {pal.color(QPalette::Button), pal.color(QPalette::Dark), pal.color(QPalette::Light)},
              PatternBitmap);
}
