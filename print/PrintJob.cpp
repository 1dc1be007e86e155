#include "print/PrintJob.h"

#include "desktop/DesktopShell.h"
#include "print/PrintPreview.h"
#include "print/Printer.h"
#include "widgets/ScopedHide.h"

#include <QScopeGuard>

PrintCapture::PrintCapture(platform::Printing& printing, platform::Desktop& desktop, QWidget& owner,
                           QWidget& frame)
    : Printing(printing), Desktop(desktop), Owner(owner), Frame(frame) {}

void PrintCapture::run(const QImage& capture) {
    const auto repaint = qScopeGuard([this] { Owner.update(); });
    const platform::ScopedHide hidden(Frame);
    if (!Printing.hasPrinter()) {
        Desktop.showMessage(QStringLiteral("No printer installed"));
        return;
    }
    // Printing, if any, happens inside the dialog; closing it saves the settings.
    TPreviewForm preview(&Owner, capture, Printing, Desktop);
    preview.exec();
}
