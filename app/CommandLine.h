#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

namespace orv {

// What the command line asks for. Without arguments the program runs its windows.
struct CommandLine {
    enum class Action { Gui, Help, Version, Capture, Record, StopRecording, BadUsage };
    enum class Region { Hole, FullScreen, Given };

    Action action = Action::Gui;
    QString problem; // for BadUsage: what was wrong, in one line

    // For Capture and Record.
    Region region = Region::Hole;
    QRect given;     // screen coordinates, for Region::Given
    int delayMs = 0; // waited before the picture is taken
    bool clipboard = false;
    QString file; // "" for none, "-" for PNG on standard output

    // For Record, besides the region, the delay and the file.
    int fps = 30;
    int durationMs = 0; // 0: until stopped
};

// Parses the arguments after the program's name, after the conventions of GNU tools.
CommandLine parseCommandLine(const QStringList& arguments);

// The text of --help.
QString usageText();

} // namespace orv
