#pragma once

namespace orv {

class DesktopSession;
class DesktopShell;
class FileDialogs;
class HelpBook;
class Printing;
class SaveDialogs;
class ScreenSource;

// The platform services the windows and their features use. The program makes the real
// ones once at start-up, a test makes doubles where a modal dialog or a missing device
// would block; either hands them to each window and feature in its constructor.
struct Services {
    ScreenSource& screen;
    DesktopSession& session;
    DesktopShell& desktop;
    FileDialogs& fileDialogs;
    SaveDialogs& saveDialogs;
    Printing& printing;
    HelpBook& help;
};

} // namespace orv
