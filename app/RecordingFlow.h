#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <memory>

namespace orv {

class CaptureFrame;
class RemoteControl;
struct Services;

// Recording from the windows: what shows through the frame's hole (or the whole primary
// screen while the frame is hidden) goes losslessly into a temporary animated PNG while
// the recording runs; at the stop the save dialog asks for the file and its type, and the
// recording is written in it. While it runs the frame's band is red and carries the stop
// button, the frame refuses moves and resizes, and the remote control, if it overlaps the
// recorded rectangle, stays hidden, as for a capture. `orv record --stop` stops it too.
class RecordingFlow : public QObject {
    Q_OBJECT
public:
    RecordingFlow(Services& services, CaptureFrame& frame, RemoteControl& remote);
    ~RecordingFlow() override; // a recording still running is discarded

    bool isRecording() const { return m_running != nullptr; }
    // The screen rectangle being recorded; empty when none is.
    QRect recordedRect() const;

    // Starts recording. Throws Exception when it cannot (a Wayland session without a screen cast).
    void start();
    // Ends the recording and offers to save it. Throws Exception when it cannot be saved.
    void stop();

private:
    struct Running;
    void endRecording(Running& running);

    Services& m_services;
    CaptureFrame& m_frame;
    RemoteControl& m_remote;
    std::unique_ptr<Running> m_running;
    QString m_lastFileName; // the dialog opens where the last recording went
    int m_lastType = 1;
};

} // namespace orv
