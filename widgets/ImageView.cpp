#include "widgets/ImageView.h"

#include <QMouseEvent>
#include <QPainter>

void TImage::SetPicture(const QImage& picture) {
    Picture = picture;
    if (AutoSize) resize(Picture.size());
    update();
}

void TImage::SetAutoSize(bool on) {
    AutoSize = on;
    if (AutoSize && !Picture.isNull()) resize(Picture.size());
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (AutoSize)
        p.drawImage(0, 0, Picture);
    else
        p.drawImage(rect(), Picture);
}

void TImage::mousePressEvent(QMouseEvent* event) {
    emit mousePressed(event);
}
