#pragma once

#include "app/Settings.h"

#include <memory>

class CaptureFlow;
class EditPreferences;
class PrintCapture;
class SaveAs;
class TControlForm;
class TMainForm;

namespace platform {
struct Services;
}

// The program: its settings, its two permanent windows and the features behind the remote
// control's buttons, over the platform services it is given. The remote control is made
// first, then the capture frame; at the end the frame goes first, each storing its part of
// the settings as it goes. A process that ends inside the run, as it does when the X server
// goes away, stores both windows' last values as it exits.
class Orv {
public:
    explicit Orv(platform::Services& services);
    ~Orv();
    Orv(const Orv&) = delete;
    Orv& operator=(const Orv&) = delete;

    TControlForm& remote() { return *Remote; }
    TMainForm& frame() { return *Frame; }
    CaptureFlow& capture() { return *Capture; }
    SaveAs& saveAs() { return *Save; }

private:
    // Stores the running program's values, if one runs; called by exit().
    static void storeAtExit();

    platform::Services& Services;
    std::unique_ptr<TControlForm> Remote;
    std::unique_ptr<TMainForm> Frame;
    std::unique_ptr<CaptureFlow> Capture;
    std::unique_ptr<SaveAs> Save;
    std::unique_ptr<PrintCapture> Print;
    std::unique_ptr<EditPreferences> Options;
};
