#include "app/CommandLine.h"
#include "app/ProgramStart.h"
#include "app/RecordCommand.h"

using namespace orv;

// `orv record`, which `orv` starts for it: the encoders' libraries are many, and a capture
// would wait for them to load. The arguments were checked there.
int main(int argc, char** argv) {
    if (const std::optional<int> status = startProgram(argc, argv)) return *status;
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    if (line.action == CommandLine::Action::StopRecording) return runStopRecordingCommand();
    return runRecordCommand(line);
}
