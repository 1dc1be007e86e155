#pragma once

#include "print/Printer.h"

#include <QImage>
#include <QPrinter>
#include <QRect>
#include <functional>

namespace orv {

// The printing platform's double: a Letter page at 600 dpi with 12-point margins (the
// figures PW 5100, PH 6600, POX = POY = 100, HR 4900, VR 6400), printed into a PDF file,
// and a printer setup that does what the test says instead of opening a dialog.
class PdfPrinting : public Printing {
public:
    explicit PdfPrinting(const QString& pdfPath);
    bool hasPrinter() override { return installed; }
    QPrinter& current() override { return printer; }
    bool setup(QWidget*) override {
        ++setupCalls;
        return onSetup ? onSetup(printer) : false;
    }
    QPrinter printer{QPrinter::HighResolution};
    bool installed = true;
    std::function<bool(QPrinter&)> onSetup; // none: the user cancels
    int setupCalls = 0;
};

// A 480 x 360 picture that shows any smear or shift: a blue field with a one-pixel
// red and yellow checkerboard in its top-left quarter and a green corner pixel.
QImage testPicture();

// The bounding box of the pixels for which `match` holds (given the colour without alpha).
QRect boundsWhere(const QImage& image, const std::function<bool(QRgb)>& match);
inline QRect boundsOf(const QImage& image, QRgb rgb) {
    return boundsWhere(image, [rgb](QRgb c) { return c == (rgb & 0xffffff); });
}

} // namespace orv
