#include "widgets/PaintBox.h"

#include <QMouseEvent>
#include <QPainter>

void TPaintBox::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    emit paint(p, event->rect());
}

// Presses on the box are its own: they never reach the window beneath to move it.
void TPaintBox::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit doubleClicked();
}
