/*
 * Keeps one picture and paints it at its own size or stretched, as the auto-size flag says.
 */
#include "widgets/ImageView.h"

#include <QMouseEvent>
#include <QPainter>

namespace orv {

void ImageView::setPicture(const QImage& picture) {
    m_picture = picture;
    // With auto-size on, a null picture shrinks the widget to nothing; setAutoSize leaves the size
    // alone instead.
    if (m_autoSize) resize(m_picture.size());
    update();
}

void ImageView::setAutoSize(bool on) {
    m_autoSize = on;
    if (m_autoSize && !m_picture.isNull()) resize(m_picture.size());
}

void ImageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_autoSize)
        p.drawImage(0, 0, m_picture);
    else
        p.drawImage(rect(), m_picture);
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    emit mousePressed(event);
}

} // namespace orv
