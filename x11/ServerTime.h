#pragma once

#include <cstdint>

namespace orv {

// Brings the X time that Qt stamps its requests with (a new selection owner's among them)
// up to the X server's time now. Qt keeps the time of the last event it read, and the
// server refuses an owner stamped earlier than the selection's last change. A property of
// Qt's window `window` is touched, and Qt reads the time from its notification; waits up
// to `ms` for it.
void bringQtTimeUpToDate(uint32_t window, int ms = 1000);

// Waits up to `ms` until the selection named `selection` has an owner; false if none came.
bool waitForSelectionOwner(const char* selection, int ms);

} // namespace orv
