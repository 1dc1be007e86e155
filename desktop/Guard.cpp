/*
 * Turns whatever a piece of work throws into an error message on the shell and a false result.
 */
#include "desktop/Guard.h"

#include "core/Exception.h"
#include "desktop/DesktopShell.h"

#include <QCoreApplication>
#include <exception>
#include <new>

namespace orv {

bool runGuarded(DesktopShell& report, const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const Exception& e) {
        report.showError(e.message);
    } catch (const std::bad_alloc&) {
        // `std::bad_alloc` derives from `std::exception`, so this handler must stand before the
        // general one to be reached.
        report.showError(QCoreApplication::translate("orv::Guard", "Not enough memory"));
    } catch (const std::exception& e) {
        report.showError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        report.showError(QCoreApplication::translate("orv::Guard", "Unknown error"));
    }
    return false;
}

} // namespace orv
