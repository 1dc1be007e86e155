#include "capture/Thumbnail.h"

#include "capture/CaptureMath.h"
#include "capture/Viewer.h"
#include "widgets/ScopedHide.h"

#include <QLabel>
#include <QPainter>
#include <QStatusBar>

namespace orv {

void paintThumbnail(QPainter& canvas, const QRect& clip, QSize box, const QImage& capture) {
    canvas.fillRect(clip, Qt::black);
    const QRect target =
        thumbnailRect(capture.width(), capture.height(), box.width(), box.height());
    if (target.isEmpty()) return;
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.drawImage(target, capture);
}

void viewCapture(DesktopSession& session, QWidget& owner, QWidget& frame, const QImage& capture) {
    const ScopedHide hidden(frame); // first: it ends after the viewer is gone
    Viewer viewer(&owner, session);
    const int w = capture.width(), h = capture.height();
    viewer.resize(viewerClientSize(w, h, viewer.statusBar->sizeHint().height()));
    viewer.picture->setPixmap(QPixmap::fromImage(capture));
    viewer.picture->resize(w, h);
    viewer.sizeText->setText(Viewer::tr("Image size: %1 x %2").arg(w).arg(h));
    viewer.picture->setAccessibleDescription(viewer.sizeText->text());
    viewer.exec();
}

} // namespace orv
