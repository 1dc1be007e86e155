/*
 * Two small widgets, one that draws a stored image and one that leaves its drawing to a callback.
 * Mouse events go to callbacks as well, and each callback is checked first because it may be
 * unset.
 */
#include "remote/Components.h"

#include <QMouseEvent>
#include <QPainter>

void TImage::SetPicture(const QImage& picture) {
    Picture = picture;
    if (AutoSize) resize(Picture.size());
    update();
}

void TImage::SetAutoSize(bool on) {
    AutoSize = on;
    // Without a picture the size stays as it is; turning AutoSize off does not restore an earlier
    // size.
    if (AutoSize && !Picture.isNull()) resize(Picture.size());
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // AutoSize wins over Stretch, as the widget then has the picture's own size.
    if (Stretch && !AutoSize)
        p.drawImage(rect(), Picture);
    else
        p.drawImage(0, 0, Picture);
}

void TImage::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown)
        OnMouseDown(event);
    else
        QWidget::mousePressEvent(event);
}

void TPaintBox::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (OnPaint) OnPaint(p, event->rect());
}

// Presses on the thumbnail are its own: they never reach the window beneath to move it.
void TPaintBox::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && OnDblClick) OnDblClick();
}
