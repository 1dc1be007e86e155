/*
 * Runs one print request as a single blocking call: without a printer it shows a message and
 * returns, otherwise it stays in the modal preview until that closes.
 */
#include "print/PrintJob.h"

#include "desktop/DesktopShell.h"
#include "print/PrintPreview.h"
#include "print/Printer.h"
#include "widgets/ScopedHide.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace orv {

PrintCapture::PrintCapture(Printing& printing, DesktopShell& desktop, DesktopSession& session,
                           QWidget& owner, QWidget& frame)
    : m_printing(printing), m_desktop(desktop), m_session(session), m_owner(owner), m_frame(frame) {
}

void PrintCapture::run(const QImage& capture) {
    // Declared before the hide and so destroyed after it: the owner repaints last, on the early
    // return and on an exception too.
    const auto repaint = qScopeGuard([this] { m_owner.update(); });
    const ScopedHide hidden(m_frame);
    if (!m_printing.hasPrinter()) {
        m_desktop.showMessage(QCoreApplication::translate("orv::Printing", "No printer installed"));
        return;
    }
    // Printing, if any, happens inside the dialog; closing it saves the settings.
    PrintPreview preview(&m_owner, capture, m_printing, m_desktop, m_session);
    // The result is ignored, since an accepted dialog has already printed.
    preview.exec();
}

} // namespace orv
