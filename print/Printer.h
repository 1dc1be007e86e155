#pragma once

#include <QString>
#include <memory>

class QPrinter;
class QWidget;

namespace orv {

// The current printer's page geometry, in printer dots (LPX and LPY in dots per inch).
struct PrinterMetrics {
    int lpx = 0, lpy = 0; // resolution
    int pox = 0, poy = 0; // paper edge to printable area
    int hr = 0, vr = 0;   // printable area
    int pw = 0, ph = 0;   // paper
};

// The printing platform: Qt Print Support over CUPS. The current printer is made on first
// use from CUPS's default queue (else its first), at that queue's default paper and
// resolution, and kept for the whole run, so a choice made in printer setup holds for
// later dialogs too.
class Printing {
public:
    Printing();
    virtual ~Printing();
    // False when CUPS offers no printer at all.
    virtual bool hasPrinter();
    // Throws when there is no printer.
    virtual QPrinter& current();
    // The system's printer setup (printer, paper, orientation) on the current printer;
    // true when the user confirmed it, and the printer then holds the new choice.
    virtual bool setup(QWidget* parent);

private:
    std::unique_ptr<QPrinter> m_printer;
};

// The printer's eight metrics: its page layout at its resolution, in printer dots.
PrinterMetrics metricsOf(const QPrinter& printer);

// Why CUPS did not take the job that `printer` handed over as its painter ended; empty when
// it took it, and for a printer that writes a file.
QString jobRefusal(const QPrinter& printer);

// The queue's default resolution in dots per inch as CUPS reports it, 0 when unknown.
int queueDefaultResolution(const QString& queue);

} // namespace orv
