#include "widgets/PaintBox.h"

#include <QMouseEvent>
#include <QPainter>

namespace orv {

void PaintBox::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    emit paint(p, event->rect());
}

// Presses on the box are its own: they never reach the window beneath to move it.
void PaintBox::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void PaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit doubleClicked();
}

} // namespace orv
