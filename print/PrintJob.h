#pragma once

#include <QImage>

class QWidget;

namespace orv {

class DesktopSession;
class DesktopShell;
class Printing;

// Print: the print preview over the current capture, whose Print button prints it, or "No
// printer installed" when there is none. The frame is hidden while either is up.
class PrintCapture {
public:
    // `owner` is the remote control: the preview's parent, repainted when it ends.
    PrintCapture(Printing& printing, DesktopShell& desktop, DesktopSession& session, QWidget& owner,
                 QWidget& frame);

    // Opens the print preview. Throws when the printing platform fails.
    void run(const QImage& capture);

private:
    Printing& m_printing;
    DesktopShell& m_desktop;
    DesktopSession& m_session;
    QWidget& m_owner;
    QWidget& m_frame;
};

} // namespace orv
