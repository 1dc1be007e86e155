#pragma once

#include <functional>

namespace orv {

class DesktopShell;

// Runs `work` so that no exception leaves it: a failure reaches the default error report on
// `report` instead. Returns false when it failed. The application runs every event under
// it; the code that runs outside any event (start-up, the stores at exit, a destructor's
// save) uses it too.
bool runGuarded(DesktopShell& report, const std::function<void()>& work);

} // namespace orv
