#include "app/Application.h"
#include "frame/MainUnit.h"
#include "platform/Desktop.h"
#include "platform/Error.h"
#include "platform/Printer.h"
#include "print/PreviewUnit.h"
#include "remote/ControlUnit.h"

#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>
#include <QSpinBox>

void TControlForm::sbPrintClick() {
    const bool frameVisible = MainForm && MainForm->isVisible();
    if (MainForm) MainForm->hide();
    // Also when the dialog or the printer fails.
    const auto restore = qScopeGuard([&] {
        if (MainForm) MainForm->setVisible(frameVisible);
        update();
    });
    if (!platform::printing().HasPrinter()) {
        platform::desktop().ShowMessage(QStringLiteral("No printer installed"));
        return;
    }
    // Printing, if any, happens inside the dialog; closing it saves the settings.
    TPreviewForm preview(this, Image1);
    preview.exec();
}

void TPreviewForm::btPrintClick() {
    const QImage copy = Capture.convertToFormat(QImage::Format_RGB888);
    QPrinter& printer = platform::printing().Current();
    printer.setDocName(QString());
    printer.setFullPage(false); // the canvas starts at the printable area
    printer.setCopyCount(SpinEdit1->value());
    QPainter canvas;
    if (!canvas.begin(&printer))
        throw Exception(QStringLiteral("Unable to print on %1").arg(printer.printerName()));
    const IntRect r = ComputeImageRect(1, Metrics.PW, Metrics.PH);
    // Whole printer dots per pixel and no smoothing keep a screen capture crisp; without the
    // lossless hint the PDF that CUPS receives would hold the picture as JPEG.
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    canvas.setRenderHint(QPainter::LosslessImageRendering, true);
    canvas.drawImage(QRect(r.Left - Metrics.POX, r.Top - Metrics.POY, r.width(), r.height()), copy);
    if (!canvas.end())
        throw Exception(QStringLiteral("Unable to print on %1").arg(printer.printerName()));
    if (const QString refusal = platform::JobRefusal(printer); !refusal.isEmpty())
        throw Exception(
            QStringLiteral("Unable to print on %1: %2").arg(printer.printerName(), refusal));
}
