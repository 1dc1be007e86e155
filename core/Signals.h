#pragma once

#include <functional>

class QObject;

namespace orv {

// Turns SIGTERM, SIGINT and SIGHUP into a call of `onTerminate` from the event loop while
// `context` lives, so that the end of a desktop session closes the program in its orderly
// way.
void installTerminationHandler(QObject* context, std::function<void()> onTerminate);

} // namespace orv
