#include "app/Application.h"
#include "capture/CaptureMath.h"
#include "capture/ViewUnit.h"
#include "frame/MainUnit.h"
#include "remote/ControlUnit.h"

#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QStatusBar>

void TControlForm::PaintBox1Paint(QPainter& canvas, const QRect& clip) {
    canvas.fillRect(clip, Qt::black);
    const QRect target =
        ThumbnailRect(Image1.width(), Image1.height(), PaintBox1->width(), PaintBox1->height());
    if (target.isEmpty()) return;
    // Whole pixels repeated or dropped, never blended.
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.drawImage(target, Image1);
}

void TControlForm::PaintBox1DblClick() {
    const bool frameWasVisible = MainForm->isVisible();
    MainForm->hide();
    // Declared first, so it runs after the viewer is gone, however it ends.
    const auto restore = qScopeGuard([&] { MainForm->setVisible(frameWasVisible); });
    TViewForm ViewForm(this);
    const int w = Image1.width(), h = Image1.height();
    ViewForm.resize(ViewerClientSize(w, h, ViewForm.StatusBar1->sizeHint().height()));
    ViewForm.Image1->setPixmap(QPixmap::fromImage(Image1));
    ViewForm.Image1->resize(w, h);
    ViewForm.SimpleText->setText(QStringLiteral("Image size: %1 x %2").arg(w).arg(h));
    ViewForm.exec();
}
