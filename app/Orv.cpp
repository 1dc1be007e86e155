/*
 * Builds the two windows and the features behind them, and joins them with signal connections.
 * Requests start at the remote control and run into a feature; a new picture travels back to the
 * remote control through captureChanged. The settings are read once at the start and stored on one
 * of two ways out: by the destructor after a normal run, or by storeAtExit() when the process
 * exits while the windows still live. `running` tells the two apart.
 */
#include "app/Orv.h"

#include "app/RecordingFlow.h"
#include "capture/CaptureFlow.h"
#include "capture/SaveAs.h"
#include "capture/Thumbnail.h"
#include "desktop/Guard.h"
#include "desktop/Screen.h"
#include "desktop/Services.h"
#include "frame/CaptureFrame.h"
#include "print/PrintJob.h"
#include "remote/PreferencesDialog.h"
#include "remote/RemoteControl.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace orv {

namespace {
// The program while its windows live.
Orv* running = nullptr;
} // namespace

// The features take references to both windows, so the windows have to be made before them.
Orv::Orv(Services& services) : m_services(services) {
    const Settings stored = loadSettings(primaryScreenGeometry());
    m_remote = std::make_unique<RemoteControl>(services, stored.remote);
    m_frame = std::make_unique<CaptureFrame>(services.session, stored.frame,
                                             stored.remote.showRulers, stored.remote.updateRulers);
    // The remote control exists before the frame does, so it gets the frame afterwards and not in
    // its constructor.
    m_remote->setFrame(*m_frame);
    m_capture =
        std::make_unique<CaptureFlow>(services.screen, services.session, *m_frame, *m_remote);
    m_save = std::make_unique<SaveAs>(services.saveDialogs, *m_remote, *m_frame);
    m_print = std::make_unique<PrintCapture>(services.printing, services.desktop, services.session,
                                             *m_remote, *m_frame);
    m_options = std::make_unique<EditPreferences>(services, *m_remote, *m_frame);
    m_recording = std::make_unique<RecordingFlow>(services, *m_frame, *m_remote);

    RemoteControl* remote = m_remote.get();
    CaptureFrame* frame = m_frame.get();
    QObject::connect(remote, &RemoteControl::captureRequested, m_capture.get(), &CaptureFlow::run);
    QObject::connect(m_capture.get(), &CaptureFlow::captureChanged, remote,
                     &RemoteControl::setCapture);
    QObject::connect(remote, &RemoteControl::copyRequested, m_capture.get(),
                     &CaptureFlow::copyToClipboard);
    // The picture is fetched when the request comes, not when the connection is made, so it is the
    // current one. With the remote control as context, Qt drops the connection when that window
    // goes.
    QObject::connect(remote, &RemoteControl::viewRequested, remote, [this] {
        viewCapture(m_services.session, *m_remote, *m_frame, m_capture->current());
    });
    QObject::connect(remote, &RemoteControl::saveRequested, remote,
                     [this] { m_save->run(m_capture->current()); });
    QObject::connect(remote, &RemoteControl::printRequested, remote,
                     [this] { m_print->run(m_capture->current()); });
    QObject::connect(remote, &RemoteControl::preferencesRequested, remote,
                     [this] { m_options->run(); });
    QObject::connect(remote, &RemoteControl::showRulersChanged, frame,
                     &CaptureFrame::setShowRulers);
    QObject::connect(remote, &RemoteControl::updateRulersChanged, frame, [frame](bool on) {
        frame->setUpdateRulers(on);
        frame->updateDragMode();
    });
    QObject::connect(frame, &CaptureFrame::closed, remote, &QWidget::close);
    RecordingFlow* recording = m_recording.get();
    QObject::connect(remote, &RemoteControl::recordRequested, recording, &RecordingFlow::start);
    QObject::connect(remote, &RemoteControl::stopRecordingRequested, recording,
                     &RecordingFlow::stop);
    QObject::connect(frame, &CaptureFrame::stopRequested, recording, &RecordingFlow::stop);

    // Qt's X11 platform ends the process with exit(1) from the event loop when the
    // connection to the display breaks, so the values are stored on the way out then too.
    [[maybe_unused]] static const bool storesAtExit = std::atexit(&Orv::storeAtExit) == 0;
    // Set last: storeAtExit() reads both windows through this pointer and must not find a
    // half-built program.
    running = this;
}

// Cleared first, so an exit during the teardown does not reach windows that are already gone. The
// features then go before the windows they refer to, in the reverse order of their making.
Orv::~Orv() {
    running = nullptr;
    m_recording.reset();
    m_options.reset();
    m_print.reset();
    m_save.reset();
    m_capture.reset();
    // Filled in two steps: at the first store the remote part still has its defaults, and the
    // owner says whose part is meant. Each window is read before it is destroyed.
    Settings last;
    last.frame = m_frame->settings();
    runGuarded(m_services.desktop, [&] { storeSettings(last, Owner::Frame); });
    m_frame.reset();
    last.remote = m_remote->settings();
    runGuarded(m_services.desktop, [&] { storeSettings(last, Owner::Remote); });
    m_remote.reset();
}

void Orv::storeAtExit() {
    if (!running) return;
    // The windows' own record of their last places and the settings model: no call goes to
    // the display, which may be gone, and no box can show a failure any more.
    const Settings last{running->m_frame->settings(), running->m_remote->settings()};
    for (Owner owner : {Owner::Frame, Owner::Remote}) {
        // One try for each owner, so a failure with the frame's values still lets the remote
        // control's be stored. An exception that left an exit handler would end the process
        // through std::terminate.
        try {
            storeSettings(last, owner);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "orv: %s\n", e.what());
        }
    }
}

} // namespace orv
