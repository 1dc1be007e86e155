/*
 * Calls the handler and turns an exception from it into an error box on the current desktop, so
 * the caller only has to check a bool.
 */
#include "platform/Guard.h"

#include "platform/Desktop.h"
#include "platform/Error.h"

#include <exception>

bool RunGuarded(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const Exception& e) {
        platform::desktop().ShowError(e.Message);
    } catch (const std::exception& e) {
        platform::desktop().ShowError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        platform::desktop().ShowError(QStringLiteral("Unknown error"));
    }
    return false;
}
