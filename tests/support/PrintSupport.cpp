/*
 * Prepares a PDF printer with fixed page figures, makes a picture of known colours and finds where
 * matching pixels lie in an image.
 */
#include "tests/support/PrintSupport.h"

#include <QPageLayout>
#include <QPageSize>

namespace orv {

PdfPrinting::PdfPrinting(const QString& pdfPath) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    printer.setPrinterName(QStringLiteral("Test Printer"));
    printer.setResolution(600);
    // 12 points at 600 dpi are 100 dots, so a width of 5100 leaves 4900 between the margins.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                      QMarginsF(12, 12, 12, 12), QPageLayout::Point));
}

QImage testPicture() {
    QImage picture(480, 360, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 255));
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 240; ++x)
            picture.setPixel(x, y, (x + y) % 2 ? qRgb(255, 0, 0) : qRgb(255, 255, 0));
    picture.setPixel(479, 359, qRgb(0, 255, 0));
    return picture;
}

QRect boundsWhere(const QImage& image, const std::function<bool(QRgb)>& match) {
    // One known format lets the rows be read as QRgb.
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    // Starts null, so the first match sets it and no match returns a null rectangle.
    QRect bounds;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (match(line[x] & 0xffffff)) bounds |= QRect(x, y, 1, 1);
    }
    return bounds;
}

} // namespace orv
