#include "print/Printer.h"

#include "core/Exception.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <cups/cups.h>
#include <memory>

namespace orv {

namespace {

// QPrinter starts at its own resolution (72 or 1200 dpi) whatever the queue says; the
// metrics are to be the printer's.
void applyQueueResolution(QPrinter& printer, const QPrinterInfo& info) {
    int dpi = queueDefaultResolution(info.printerName());
    if (dpi <= 0 && !info.supportedResolutions().isEmpty())
        dpi = info.supportedResolutions().first();
    if (dpi > 0) printer.setResolution(dpi);
}

} // namespace

int queueDefaultResolution(const QString& queue) {
    // Qt names an instance "queue/instance"; CUPS takes the two apart.
    const QByteArray name = queue.section(u'/', 0, 0).toLocal8Bit();
    const QByteArray instance = queue.section(u'/', 1).toLocal8Bit();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(),
                                         instance.isEmpty() ? nullptr : instance.constData());
    if (!dest) return 0;
    int dpi = 0;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        if (ipp_attribute_t* attr =
                cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
            int y = 0;
            ipp_res_t units = IPP_RES_PER_INCH;
            const int x = ippGetResolution(attr, 0, &y, &units);
            dpi = units == IPP_RES_PER_CM ? qRound(x * 2.54) : x;
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return dpi;
}

QString jobRefusal(const QPrinter& printer) {
    if (printer.outputFormat() != QPrinter::NativeFormat || !printer.outputFileName().isEmpty())
        return {};
    // Qt's CUPS engine submits the job inside QPainter::end() on this thread and drops the
    // outcome; libcups keeps it per thread, and only a job taken whole leaves IPP_STATUS_OK.
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_OK) return {};
    const QString reason = QString::fromUtf8(cupsLastErrorString());
    return reason.isEmpty() ? QString::fromUtf8(ippErrorString(status)) : reason;
}

Printing::Printing() = default;
// The printer goes with its service, while the application and its print plugin still exist.
Printing::~Printing() = default;

bool Printing::hasPrinter() {
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

QPrinter& Printing::current() {
    if (m_printer) return *m_printer;
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (all.isEmpty())
            throw Exception(QCoreApplication::translate("orv::Printing", "No printer installed"));
        info = all.first();
    }
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    applyQueueResolution(*printer, info);
    // Also takes the paper's printable margins from the queue.
    printer->setPageSize(info.defaultPageSize());
    m_printer = std::move(printer);
    return *m_printer;
}

bool Printing::setup(QWidget* parent) {
    QPrinter& printer = current();
    const QString before = printer.printerName();
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QCoreApplication::translate("orv::Printing", "Print Setup"));
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    // The dialog chooses; it does not print.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QCoreApplication::translate("orv::Printing", "OK"));
    if (dialog.exec() != QDialog::Accepted) return false;
    if (printer.printerName() != before)
        applyQueueResolution(printer, QPrinterInfo::printerInfo(printer.printerName()));
    return true;
}

PrinterMetrics metricsOf(const QPrinter& printer) {
    const int dpi = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRect paper = layout.fullRectPixels(dpi);
    const QRect printable = layout.paintRectPixels(dpi);
    PrinterMetrics m;
    m.lpx = m.lpy = dpi;
    m.pox = printable.left();
    m.poy = printable.top();
    m.hr = printable.width();
    m.vr = printable.height();
    m.pw = paper.width();
    m.ph = paper.height();
    return m;
}

} // namespace orv
