#pragma once

#include <QImage>

class QWidget;

namespace platform {
class Desktop;
class Printing;
} // namespace platform

// Print: the print preview over the current capture, whose Print button prints it, or "No
// printer installed" when there is none. The frame is hidden while either is up.
class PrintCapture {
public:
    // `owner` is the remote control: the preview's parent, repainted when it ends.
    PrintCapture(platform::Printing& printing, platform::Desktop& desktop, QWidget& owner,
                 QWidget& frame);

    // sbPrintClick's work. Throws when the printing platform fails.
    void run(const QImage& capture);

private:
    platform::Printing& Printing;
    platform::Desktop& Desktop;
    QWidget& Owner;
    QWidget& Frame;
};
