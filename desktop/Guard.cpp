#include "desktop/Guard.h"

#include "core/Exception.h"
#include "desktop/DesktopShell.h"

#include <exception>

bool RunGuarded(platform::Desktop& report, const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const Exception& e) {
        report.showError(e.Message);
    } catch (const std::exception& e) {
        report.showError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        report.showError(QStringLiteral("Unknown error"));
    }
    return false;
}
