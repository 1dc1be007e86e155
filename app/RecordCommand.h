#pragma once

#include "app/CommandLine.h"

namespace orv {

// `orv record`: records a region into FILE until the duration, a termination signal or
// `orv record --stop`; the file is complete whichever ends it. Returns the exit status.
int runRecordCommand(const CommandLine& line);

// `orv record --stop`: ends the user's running recording once its file is complete.
int runStopRecordingCommand();

} // namespace orv
