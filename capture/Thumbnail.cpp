#include "capture/Thumbnail.h"

#include "capture/CaptureMath.h"
#include "capture/Viewer.h"
#include "widgets/ScopedHide.h"

#include <QLabel>
#include <QPainter>
#include <QStatusBar>

void PaintThumbnail(QPainter& canvas, const QRect& clip, QSize box, const QImage& capture) {
    canvas.fillRect(clip, Qt::black);
    const QRect target =
        ThumbnailRect(capture.width(), capture.height(), box.width(), box.height());
    if (target.isEmpty()) return;
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.drawImage(target, capture);
}

void ViewCapture(QWidget& owner, QWidget& frame, const QImage& capture) {
    const platform::ScopedHide hidden(frame); // first: it ends after the viewer is gone
    TViewForm ViewForm(&owner);
    const int w = capture.width(), h = capture.height();
    ViewForm.resize(ViewerClientSize(w, h, ViewForm.StatusBar1->sizeHint().height()));
    ViewForm.Image1->setPixmap(QPixmap::fromImage(capture));
    ViewForm.Image1->resize(w, h);
    ViewForm.SimpleText->setText(QStringLiteral("Image size: %1 x %2").arg(w).arg(h));
    ViewForm.exec();
}
