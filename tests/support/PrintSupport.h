#pragma once

#include "print/Printer.h"

#include <QImage>
#include <QPrinter>
#include <QRect>
#include <functional>

// The printing platform's double: a Letter page at 600 dpi with 12-point margins (the
// figures PW 5100, PH 6600, POX = POY = 100, HR 4900, VR 6400), printed into a PDF file,
// and a printer setup that does what the test says instead of opening a dialog.
class PdfPrinting : public platform::Printing {
public:
    explicit PdfPrinting(const QString& pdfPath);
    bool hasPrinter() override { return Installed; }
    QPrinter& current() override { return Printer; }
    bool setup(QWidget*) override {
        ++SetupCalls;
        return OnSetup ? OnSetup(Printer) : false;
    }
    QPrinter Printer{QPrinter::HighResolution};
    bool Installed = true;
    std::function<bool(QPrinter&)> OnSetup; // none: the user cancels
    int SetupCalls = 0;
};

// A 480 x 360 picture that shows any smear or shift: a blue field with a one-pixel
// red and yellow checkerboard in its top-left quarter and a green corner pixel.
QImage TestPicture();

// The bounding box of the pixels for which `match` holds (given the colour without alpha).
QRect BoundsWhere(const QImage& image, const std::function<bool(QRgb)>& match);
inline QRect BoundsOf(const QImage& image, QRgb rgb) {
    return BoundsWhere(image, [rgb](QRgb c) { return c == (rgb & 0xffffff); });
}
