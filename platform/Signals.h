#pragma once

#include <functional>

// Turns SIGTERM, SIGINT and SIGHUP into a call of `onTerminate` from the event loop,
// so that the end of a desktop session closes the program in its orderly way.
void InstallTerminationHandler(std::function<void()> onTerminate);
