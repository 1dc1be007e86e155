#include "app/Orv.h"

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

namespace {
// The program while its windows live.
Orv* Running = nullptr;
} // namespace

Orv::Orv(platform::Services& services) : Services(services) {
    const Settings stored = LoadSettings(platform::PrimaryScreenGeometry());
    Remote = std::make_unique<TControlForm>(services, stored.Remote);
    Frame = std::make_unique<TMainForm>(stored.Frame, stored.Remote.ShowRulers,
                                        stored.Remote.UpdateRulers);
    Remote->setFrame(*Frame);
    Capture = std::make_unique<CaptureFlow>(services.screen, *Frame, *Remote);
    Save = std::make_unique<SaveAs>(services.saveDialogs, *Remote, *Frame);
    Print = std::make_unique<PrintCapture>(services.printing, services.desktop, *Remote, *Frame);
    Options = std::make_unique<EditPreferences>(services, *Remote, *Frame);

    TControlForm* remote = Remote.get();
    TMainForm* frame = Frame.get();
    QObject::connect(remote, &TControlForm::captureRequested, Capture.get(), &CaptureFlow::run);
    QObject::connect(Capture.get(), &CaptureFlow::captureChanged, remote,
                     &TControlForm::setCapture);
    QObject::connect(remote, &TControlForm::viewRequested, remote,
                     [this] { ViewCapture(*Remote, *Frame, Capture->current()); });
    QObject::connect(remote, &TControlForm::saveRequested, remote,
                     [this] { Save->run(Capture->current()); });
    QObject::connect(remote, &TControlForm::printRequested, remote,
                     [this] { Print->run(Capture->current()); });
    QObject::connect(remote, &TControlForm::preferencesRequested, remote,
                     [this] { Options->run(); });
    QObject::connect(remote, &TControlForm::showRulersChanged, frame, &TMainForm::setShowRulers);
    QObject::connect(remote, &TControlForm::updateRulersChanged, frame, [frame](bool on) {
        frame->setUpdateRulers(on);
        frame->UpdateDragMode();
    });
    QObject::connect(frame, &TMainForm::closed, remote, &QWidget::close);

    // Qt's X11 platform ends the process with exit(1) from the event loop when the
    // connection to the display breaks, so the values are stored on the way out then too.
    [[maybe_unused]] static const bool storesAtExit = std::atexit(&Orv::storeAtExit) == 0;
    Running = this;
}

Orv::~Orv() {
    Running = nullptr;
    Options.reset();
    Print.reset();
    Save.reset();
    Capture.reset();
    Settings last;
    last.Frame = Frame->settings();
    RunGuarded(Services.desktop, [&] { StoreSettings(last, Owner::Frame); });
    Frame.reset();
    last.Remote = Remote->settings();
    RunGuarded(Services.desktop, [&] { StoreSettings(last, Owner::Remote); });
    Remote.reset();
}

void Orv::storeAtExit() {
    if (!Running) return;
    // The windows' own record of their last places and the settings model: no call goes to
    // the display, which may be gone, and no box can show a failure any more.
    const Settings last{Running->Frame->settings(), Running->Remote->settings()};
    for (Owner owner : {Owner::Frame, Owner::Remote}) {
        try {
            StoreSettings(last, owner);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "orv: %s\n", e.what());
        }
    }
}
