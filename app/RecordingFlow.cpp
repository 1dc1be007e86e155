#include "app/RecordingFlow.h"

#include "capture/CaptureMath.h"
#include "capture/ImageFiles.h"
#include "core/Exception.h"
#include "desktop/DesktopShell.h"
#include "desktop/Guard.h"
#include "desktop/SaveDialogs.h"
#include "desktop/Screen.h"
#include "desktop/ScreenSources.h"
#include "desktop/Services.h"
#include "frame/CaptureFrame.h"
#include "record/CastSource.h"
#include "record/DisplaySource.h"
#include "record/Recorder.h"
#include "record/StopSocket.h"
#include "record/Transcode.h"
#include "remote/RemoteControl.h"
#include "settings/AtomicFile.h"
#include "wayland/ScreenCast.h"
#include "wayland/SessionType.h"
#include "widgets/ScopedHide.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTemporaryFile>
#include <QTimer>
#include <optional>

namespace orv {

namespace {

constexpr int fps = 30;

struct SaveType {
    FileType type;
    RecordFormat format;
    QString extension;
};

QList<SaveType> saveTypes() {
    return {
        {{RecordingFlow::tr("MP4 video (*.mp4)"), {QStringLiteral("*.mp4")}},
         RecordFormat::Mp4,
         QStringLiteral(".mp4")},
        {{RecordingFlow::tr("WebM video (*.webm)"), {QStringLiteral("*.webm")}},
         RecordFormat::WebM,
         QStringLiteral(".webm")},
        {{RecordingFlow::tr("GIF animation (*.gif)"), {QStringLiteral("*.gif")}},
         RecordFormat::Gif,
         QStringLiteral(".gif")},
        {{RecordingFlow::tr("Animated PNG (*.png)"),
          {QStringLiteral("*.png"), QStringLiteral("*.apng")}},
         RecordFormat::Apng,
         QStringLiteral(".png")},
    };
}

// Where the dialog opens the first time: the Pictures folder, else the home folder.
QString firstFileName() {
    return picturesFolder() + QLatin1Char('/') + RecordingFlow::tr("recording") +
           QStringLiteral(".mp4");
}

} // namespace

struct RecordingFlow::Running {
    QRect rect;
    QTemporaryFile file{QDir::tempPath() + QStringLiteral("/orv-recording-XXXXXX.png")};
    std::optional<DisplaySource> x11;
    std::shared_ptr<ScreenCast> cast;
    std::optional<CastSource> castSource;
    ScreenSource* source = nullptr;
    std::unique_ptr<FrameEncoder> encoder;
    std::optional<Recorder> recorder;
    std::optional<StopSocket> stopSocket;
    std::optional<QSocketNotifier> stopNotifier, endedNotifier;
    FileDescriptor stopClient;
    bool remoteHidden = false;
    bool frameVisible = true;
};

RecordingFlow::RecordingFlow(Services& services, CaptureFrame& frame, RemoteControl& remote)
    : m_services(services), m_frame(frame), m_remote(remote) {}

RecordingFlow::~RecordingFlow() {
    if (m_running) endRecording(*m_running);
}

QRect RecordingFlow::recordedRect() const {
    return m_running ? m_running->rect : QRect();
}

void RecordingFlow::start() {
    if (m_running) return;
    auto running = std::make_unique<Running>();
    running->frameVisible = m_frame.isVisible();
    running->rect =
        captureRect(running->frameVisible, m_frame.holeScreenRect(), primaryScreenGeometry());
    if (!running->file.open())
        throw Exception(tr("Cannot make a file for the recording in %1: %2")
                            .arg(QDir::tempPath(), running->file.errorString()));
    if (portalChosen()) {
        // A Wayland compositor's pixels come only through its screen cast (the user may be
        // asked for it once).
        const auto refused = [](const QString& why) {
            return Exception(tr("Recording needs an X11 session or the desktop portal's screen "
                                "cast: in this Wayland session orv records nothing (%1).")
                                 .arg(why));
        };
        // The captures' own: a second cast of the same choice would not start.
        auto* session = dynamic_cast<SessionScreenSource*>(&m_services.screen);
        if (!session) throw refused(tr("no screen cast"));
        try {
            running->cast = session->screenCast();
        } catch (const Exception& e) {
            throw refused(e.message);
        }
        const QRect area =
            running->cast->area().isNull() ? primaryScreenGeometry() : running->cast->area();
        if (!area.contains(running->rect))
            throw Exception(tr("Only what one monitor shows can be recorded: the screen cast "
                               "shows %1,%2 %3 x %4.")
                                .arg(area.x())
                                .arg(area.y())
                                .arg(area.width())
                                .arg(area.height()));
        running->castSource.emplace(*running->cast, running->rect);
        running->source = &*running->castSource;
    } else {
        running->x11.emplace();
        running->source = &*running->x11;
    }
    running->encoder =
        makeFrameEncoder(RecordFormat::Apng, running->file, running->rect.size(), fps, &writePng);
    try {
        running->stopSocket.emplace();
    } catch (const Exception&) {
        // Without the socket (no private runtime folder, another recording) only the
        // windows stop it.
    }

    // orv's own windows stay out of the recording: the frame's band lies round the hole,
    // and the remote control steps aside where it would show. With the frame hidden too
    // (full-screen mode) only `orv record --stop` is left to end it.
    const bool hideRemote = m_remote.frameGeometry().intersects(running->rect);
    if (hideRemote && !running->frameVisible && !running->stopSocket)
        throw Exception(tr("Nothing could stop a recording of the whole screen: orv record "
                           "--stop needs XDG_RUNTIME_DIR, a folder of yours that no one else "
                           "may enter."));
    if (hideRemote) {
        running->remoteHidden = true;
        m_remote.hide();
        QEventLoop loop; // lets the windows it uncovers repaint first
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
    m_frame.setRecording(true);
    m_remote.setRecording(true);
    running->recorder.emplace(*running->source, running->rect, fps, 0, *running->encoder);
    // A grab that fails ends the recording as a stop does, with the error.
    running->endedNotifier.emplace(running->recorder->endedDescriptor(), QSocketNotifier::Read);
    connect(&*running->endedNotifier, &QSocketNotifier::activated, this,
            [this] { runGuarded(m_services.desktop, [this] { stop(); }); });
    if (running->stopSocket) {
        running->stopNotifier.emplace(running->stopSocket->descriptor(), QSocketNotifier::Read);
        connect(&*running->stopNotifier, &QSocketNotifier::activated, this, [this] {
            FileDescriptor client = m_running->stopSocket->acceptStop();
            if (client.get() < 0) return;
            m_running->stopClient.reset(client.release());
            runGuarded(m_services.desktop, [this] { stop(); });
        });
    }
    m_running = std::move(running);
}

// Ends grabbing and gives the windows back as they were.
void RecordingFlow::endRecording(Running& running) {
    running.endedNotifier.reset();
    running.stopNotifier.reset();
    running.recorder->stop();
    m_frame.setRecording(false);
    m_remote.setRecording(false);
    if (running.remoteHidden) {
        m_remote.show(); // which shows the frame; in full-screen mode it stays hidden
        m_frame.setVisible(running.frameVisible);
    }
}

void RecordingFlow::stop() {
    if (!m_running) return;
    const std::unique_ptr<Running> running = std::move(m_running);
    endRecording(*running);
    RecordingResult result;
    try {
        result = running->recorder->finish();
    } catch (const Exception& e) {
        if (running->stopClient.get() >= 0) answerStop(running->stopClient, e.message);
        throw;
    }
    running->file.flush(); // read back by name below
    // The client waits for the end of the answer, not for the dialog.
    if (running->stopClient.get() >= 0) answerStop(running->stopClient, {});
    running->stopClient.reset();
    running->stopSocket.reset();
    if (result.dropped > 0)
        m_services.desktop.showMessage(
            tr("%1 of %2 frames were dropped: this machine did not keep up with %3 frames per "
               "second at %4 x %5.")
                .arg(result.dropped)
                .arg(result.ticks)
                .arg(fps)
                .arg(running->rect.width())
                .arg(running->rect.height()));

    const ScopedHide hidden(m_frame); // as for every dialog
    const QList<SaveType> types = saveTypes();
    QList<FileType> fileTypes;
    for (const SaveType& t : types)
        fileTypes << t.type;
    const SaveDialogResult chosen = m_services.saveDialogs.save(
        &m_remote, fileTypes, m_lastType,
        m_lastFileName.isEmpty() ? firstFileName() : m_lastFileName, QString(), [] {});
    if (!chosen.accepted) return; // the recording goes with its temporary file
    m_lastType = qBound(1, chosen.filterIndex, int(types.size()));
    const SaveType& type = types[m_lastType - 1];
    // A name that has one of the type's extensions keeps it (.apng); any other gets the
    // type's own.
    QString path = chosen.fileName;
    const QString suffix = QStringLiteral("*.") + QFileInfo(path).suffix().toLower();
    if (!type.type.patterns.contains(suffix)) path = changeFileExt(path, type.extension);
    m_lastFileName = path;
    if (path != chosen.fileName && QFileInfo::exists(path) &&
        !m_services.saveDialogs.confirm(&m_remote,
                                        tr("%1 already exists.\nDo you want to replace it?")
                                            .arg(QDir::toNativeSeparators(path))))
        return;

    AtomicFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw Exception(tr("Cannot create file %1: %2").arg(path, out.errorString()));
    try {
        if (type.format == RecordFormat::Apng) {
            QFile source(running->file.fileName());
            if (!source.open(QIODevice::ReadOnly) || out.write(source.readAll()) != source.size())
                throw Exception(out.errorString());
        } else {
            transcodeRecording(running->file.fileName(), type.format, out, fps, &writePng);
        }
    } catch (const Exception& e) {
        throw Exception(tr("Cannot write file %1: %2").arg(path, e.message));
    }
    if (!out.commit()) throw Exception(tr("Cannot write file %1: %2").arg(path, out.errorString()));
}

} // namespace orv
