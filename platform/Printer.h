#pragma once

#include <QString>

class QPrinter;
class QWidget;
struct PrinterMetrics;

namespace platform {

// The printing platform: Qt Print Support over CUPS. The current printer is made on first
// use from CUPS's default queue (else its first), at that queue's default paper and
// resolution, and kept for the whole run, so a choice made in printer setup holds for
// later dialogs too. Tests install a double, since a printer or a modal dialog would block.
class Printing {
public:
    virtual ~Printing() = default;
    // False when CUPS offers no printer at all.
    virtual bool HasPrinter();
    // Raises when there is no printer.
    virtual QPrinter& Current();
    // The system's printer setup (printer, paper, orientation) on the current printer;
    // true when the user confirmed it, and the printer then holds the new choice.
    virtual bool Setup(QWidget* parent);
};

Printing& printing();
// Installs a replacement (nullptr restores the real one); the caller keeps ownership.
void setPrinting(Printing* replacement);

// The printer's eight metrics: its page layout at its resolution, in printer dots.
PrinterMetrics MetricsOf(const QPrinter& printer);

// Why CUPS did not take the job that `printer` handed over as its painter ended; empty when
// it took it, and for a printer that writes a file.
QString JobRefusal(const QPrinter& printer);

// The queue's default resolution in dots per inch as CUPS reports it, 0 when unknown.
int QueueDefaultResolution(const QString& queue);

} // namespace platform
