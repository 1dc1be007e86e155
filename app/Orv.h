#pragma once

#include "app/Settings.h"

#include <memory>

namespace orv {

class CaptureFlow;
class EditPreferences;
class PrintCapture;
class RecordingFlow;
class SaveAs;
class RemoteControl;
class CaptureFrame;

struct Services;

// The program: its settings, its two permanent windows and the features behind the remote
// control's buttons, over the platform services it is given. The remote control is made
// first, then the capture frame; at the end the frame goes first, each storing its part of
// the settings as it goes. A process that ends inside the run, as it does when the X server
// goes away, stores both windows' last values as it exits.
class Orv {
public:
    explicit Orv(Services& services);
    ~Orv();
    Orv(const Orv&) = delete;
    Orv& operator=(const Orv&) = delete;

    RemoteControl& remote() { return *m_remote; }
    CaptureFrame& frame() { return *m_frame; }
    CaptureFlow& capture() { return *m_capture; }
    SaveAs& saveAs() { return *m_save; }
    RecordingFlow& recording() { return *m_recording; }

private:
    // Stores the running program's values, if one runs; called by exit().
    static void storeAtExit();

    Services& m_services;
    std::unique_ptr<RemoteControl> m_remote;
    std::unique_ptr<CaptureFrame> m_frame;
    std::unique_ptr<CaptureFlow> m_capture;
    std::unique_ptr<SaveAs> m_save;
    std::unique_ptr<PrintCapture> m_print;
    std::unique_ptr<EditPreferences> m_options;
    std::unique_ptr<RecordingFlow> m_recording;
};

} // namespace orv
