#pragma once

#include <QWidget>

class QPainter;

namespace orv {

// A paint box: a plain area whose painting and double-click belong to its owner.
class PaintBox : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

signals:
    // Each paint, for the owner to draw; the painter is the box's own.
    void paint(QPainter& canvas, const QRect& clip);
    // A double-click of the left button.
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace orv
