/*
 * Negotiates a monitor's screen cast with the desktop portal, then receives its frames from
 * PipeWire and hands them out as images or to a handler. The constructor does all of the setup in
 * the portal's order: create a session, select sources, start, open the PipeWire connection,
 * connect the stream. From then on PipeWire's callbacks run on the loop's own thread and keep the
 * newest usable frame in State, while callers wait on the same loop for a newer one. The loop's
 * lock guards all that both sides touch.
 */
#include "wayland/ScreenCast.h"

#include "settings/AtomicFile.h"
#include "wayland/PortalRequest.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pipewire/pipewire.h>
#include <spa/param/format-utils.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>
#include <unistd.h>

namespace orv {

namespace {

const QString screenCastInterface = QStringLiteral("org.freedesktop.portal.ScreenCast");

// The portal's answers to the calls that need no user: a few seconds. Its answer to
// Start may wait for the user's choice in a dialog of the desktop.
constexpr int callMs = 10000;
constexpr int choiceMs = 120000;
// How long the stream may take to start once connected.
constexpr int streamingMs = 5000;

// The values of the portal's ScreenCast interface.
constexpr uint monitorSource = 1;
constexpr uint hiddenPointer = 1;
constexpr uint embeddedPointer = 2;
constexpr uint persistUntilRevoked = 2;

Exception failure(const QString& why) {
    return Exception(
        QCoreApplication::translate("orv::ScreenCast", "Cannot capture the screen: %1").arg(why));
}

// The two kinds of error steer PortalCapture: after ScreenCastUnavailable it does not ask for a
// screen cast again in this run, while after a plain Exception, as from failure(), the next
// capture tries anew.
ScreenCastUnavailable unavailable(const QString& why) {
    return ScreenCastUnavailable(QStringLiteral("Cannot capture the screen: %1").arg(why));
}

// A property that cannot be read gives an invalid QVariant, whose toUInt() is 0. The constructor
// thus takes a missing portal as version 0 with no sources, without a separate error path.
QVariant portalProperty(QDBusConnection& bus, const QString& name) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << screenCastInterface << name;
    const QDBusReply<QDBusVariant> reply = bus.call(get, QDBus::Block, callMs);
    return reply.isValid() ? reply.value().variant() : QVariant();
}

// A step of the portal's session that must succeed for the stream to be had.
PortalResponse sessionStep(QDBusConnection& bus, const QString& method, const QVariantList& args,
                           const QVariantMap& options, int answerMs) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, screenCastInterface, method);
    call.setArguments(args);
    const std::optional<PortalResponse> response =
        portalRequest(bus, call, options, QStringLiteral("screen cast"), callMs, answerMs);
    // No answer, a refusal and a reported failure all end as ScreenCastUnavailable. A call that
    // fails outright leaves portalRequest as a plain Exception and passes through here unchanged.
    if (!response)
        throw unavailable(QCoreApplication::translate("orv::ScreenCast",
                                                      "the screen cast portal did not answer"));
    if (response->code == 1)
        throw unavailable(
            QCoreApplication::translate("orv::ScreenCast", "the screen cast was refused"));
    if (response->code != 0)
        throw unavailable(
            QCoreApplication::translate("orv::ScreenCast", "the screen cast portal failed"));
    return *response;
}

// Reads a D-Bus structure of two integers. A value that is absent or of another kind gives (0, 0),
// which firstStream takes as "no size" or as the desktop's origin.
QPoint pairOf(const QVariant& value) {
    if (!value.canConvert<QDBusArgument>()) return {};
    const QDBusArgument arg = value.value<QDBusArgument>();
    int x = 0, y = 0;
    arg.beginStructure();
    arg >> x >> y;
    arg.endStructure();
    return {x, y};
}

struct StreamInfo {
    uint node = 0;
    QRect area;
};

// The first stream of Start's answer: a(ua{sv}).
std::optional<StreamInfo> firstStream(const QVariant& streams) {
    if (!streams.canConvert<QDBusArgument>()) return std::nullopt;
    const QDBusArgument arg = streams.value<QDBusArgument>();
    std::optional<StreamInfo> first;
    arg.beginArray();
    while (!arg.atEnd()) {
        StreamInfo info;
        QVariantMap properties;
        arg.beginStructure();
        arg >> info.node >> properties;
        arg.endStructure();
        const QPoint size = pairOf(properties.value(QStringLiteral("size")));
        // Without a positive size the area stays null, and PortalCapture::grab then takes the
        // stream to cover the whole X screen. Position (1920, 0) with size (2560, 1440) gives the
        // monitor right of a 1920 pixel wide one.
        if (size.x() > 0 && size.y() > 0)
            info.area = QRect(pairOf(properties.value(QStringLiteral("position"))),
                              QSize(size.x(), size.y()));
        if (!first) first = info;
    }
    arg.endArray();
    return first;
}

// A missing or unreadable file gives an empty token, and the constructor then sends no
// restore_token. Trimming removes the newline that storeToken adds.
QString readToken(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.read(4096)).trimmed();
}

void storeToken(const QString& path, const QString& token) {
    if (token.isEmpty() || path.isEmpty()) return;
    // Without it the user is only asked again next time.
    QDir().mkpath(QFileInfo(path).absolutePath());
    AtomicFile::save(path, token.toUtf8() + '\n', 0600);
}

} // namespace

// Owns the portal session and the PipeWire objects; its destructor undoes whatever part of the
// setup was reached. The stream's listener keeps a plain pointer to it, so it must stay at one
// address for as long as the stream lives, which the heap allocation in ScreenCast's constructor
// ensures.
struct ScreenCast::State {
    QDBusConnection bus;
    QString session; // the portal's session object
    QRect area;
    bool pointerHidden = false;

    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook streamListener{};

    // Below: the stream thread's, read under the loop's lock.
    spa_video_info_raw format{};
    pw_buffer* held = nullptr; // the last frame, kept out of the stream until a newer comes
    // Counts only the frames that mapped() accepts, and is never reset: a caller can remember a
    // count, let the screen change, and then wait in frameAfter for a larger one.
    quint64 frames = 0;
    bool streaming = false;
    bool ended = false;
    QString error;
    // Called from onProcess on the loop's thread with the lock held, so a slow handler delays the
    // stream and everyone who waits for the lock.
    std::function<void(const MappedFrame&)> handler;

    explicit State(QDBusConnection b) : bus(std::move(b)) {}
    ~State();

    void connectStream(int fd, uint node);
    std::optional<MappedFrame> mapped(pw_buffer* buffer) const;
    // Gives the held buffer back to the stream, or does nothing where none is held. It needs the
    // loop's lock and a stream that still exists; `held` is cleared in the same step, so no buffer
    // is queued twice.
    void release() {
        if (held) pw_stream_queue_buffer(stream, std::exchange(held, nullptr));
    }

    static void onStateChanged(void* data, pw_stream_state, pw_stream_state state,
                               const char* error);
    static void onParamChanged(void* data, uint32_t id, const spa_pod* param);
    static void onRemoveBuffer(void* data, pw_buffer* buffer);
    static void onProcess(void* data);
    static const pw_stream_events events;
};

// PipeWire keeps a pointer to this table rather than a copy, so it must outlive each stream's
// listener. Callbacks left null are not called.
const pw_stream_events ScreenCast::State::events = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = &onStateChanged;
    e.param_changed = &onParamChanged;
    e.remove_buffer = &onRemoveBuffer;
    e.process = &onProcess;
    return e;
}();

namespace {

// The raw video the program reads: 8 bits a channel, 4 bytes a pixel. No DMA-BUF
// modifiers are offered, so the compositor sends frames in shared memory.
const spa_pod* videoFormats(spa_pod_builder& b) {
    spa_pod_frame object{}, choice{};
    spa_pod_builder_push_object(&b, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    spa_pod_builder_prop(&b, SPA_FORMAT_mediaType, 0);
    spa_pod_builder_id(&b, SPA_MEDIA_TYPE_video);
    spa_pod_builder_prop(&b, SPA_FORMAT_mediaSubtype, 0);
    spa_pod_builder_id(&b, SPA_MEDIA_SUBTYPE_raw);
    spa_pod_builder_prop(&b, SPA_FORMAT_VIDEO_format, 0);
    // In an Enum choice the first value is the default and the alternatives follow it, which is
    // why BGRx is written twice.
    spa_pod_builder_push_choice(&b, &choice, SPA_CHOICE_Enum, 0);
    spa_pod_builder_id(&b, SPA_VIDEO_FORMAT_BGRx); // the preferred one first
    for (const uint32_t f : {SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBx,
                             SPA_VIDEO_FORMAT_RGBA})
        spa_pod_builder_id(&b, f);
    spa_pod_builder_pop(&b, &choice);
    spa_pod_builder_prop(&b, SPA_FORMAT_VIDEO_size, 0);
    // A Range choice takes its default, its lowest and its highest value, in this order; the frame
    // rate below does the same. Its lowest rate, 0/1, admits streams of variable rate, which send
    // a frame only when something changes.
    spa_pod_builder_push_choice(&b, &choice, SPA_CHOICE_Range, 0);
    spa_pod_builder_rectangle(&b, 1920, 1080);
    spa_pod_builder_rectangle(&b, 1, 1);
    spa_pod_builder_rectangle(&b, 16384, 16384);
    spa_pod_builder_pop(&b, &choice);
    spa_pod_builder_prop(&b, SPA_FORMAT_VIDEO_framerate, 0);
    spa_pod_builder_push_choice(&b, &choice, SPA_CHOICE_Range, 0);
    spa_pod_builder_fraction(&b, 60, 1);
    spa_pod_builder_fraction(&b, 0, 1);
    spa_pod_builder_fraction(&b, 1000, 1);
    spa_pod_builder_pop(&b, &choice);
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&b, &object));
}

// Buffers in shared memory, mapped by the stream, and the crop of each frame.
const spa_pod* bufferParams(spa_pod_builder& b) {
    spa_pod_frame object{};
    spa_pod_builder_push_object(&b, &object, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers);
    spa_pod_builder_prop(&b, SPA_PARAM_BUFFERS_dataType, 0);
    // The types are a bit mask, not a list: one bit for each kind of memory that is accepted. With
    // the DMA-BUF bit left out, the pixels can be read through a plain pointer in mapped().
    spa_pod_builder_int(&b, (1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr));
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&b, &object));
}

// Asks for `size` bytes of metadata of one type with each buffer. It is a request only: mapped()
// looks the block up in every frame and does without it where it is absent.
const spa_pod* metaParam(spa_pod_builder& b, uint32_t type, int size) {
    spa_pod_frame object{};
    spa_pod_builder_push_object(&b, &object, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta);
    spa_pod_builder_prop(&b, SPA_PARAM_META_type, 0);
    spa_pod_builder_id(&b, type);
    spa_pod_builder_prop(&b, SPA_PARAM_META_size, 0);
    spa_pod_builder_int(&b, size);
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&b, &object));
}

} // namespace

// Each object is stored in State as soon as it is made, so that after a throw the destructor finds
// what there is to take down; the pointers of steps not reached are still null.
void ScreenCast::State::connectStream(int fd, uint node) {
    static std::once_flag pipewire;
    std::call_once(pipewire, [] { pw_init(nullptr, nullptr); });
    loop = pw_thread_loop_new("orv-screencast", nullptr);
    if (!loop)
        throw failure(QCoreApplication::translate("orv::ScreenCast", "PipeWire cannot start"));
    context = pw_context_new(pw_thread_loop_get_loop(loop), nullptr, 0);
    if (!context || pw_thread_loop_start(loop) < 0) {
        ::close(fd);
        throw failure(QCoreApplication::translate("orv::ScreenCast", "PipeWire cannot start"));
    }
    // The loop's thread runs from here on, so PipeWire's objects may be touched only under the
    // lock. The error exits below unlock before they throw, because the destructor that follows
    // stops that thread and would otherwise wait for it for ever.
    pw_thread_loop_lock(loop);
    core = pw_context_connect_fd(context, fd, nullptr, 0); // takes the descriptor
    if (!core) {
        pw_thread_loop_unlock(loop);
        throw failure(QCoreApplication::translate("orv::ScreenCast",
                                                  "the screen cast's PipeWire connection failed"));
    }
    stream = pw_stream_new(core, "orv",
                           pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                                             "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!stream) {
        pw_thread_loop_unlock(loop);
        throw failure(QCoreApplication::translate("orv::ScreenCast",
                                                  "the screen cast's stream cannot be made"));
    }
    pw_stream_add_listener(stream, &streamListener, &events, this);
    // The format description is built inside this buffer and `params` points into it, so it must
    // live until pw_stream_connect has returned.
    uint8_t buffer[1024];
    spa_pod_builder b{};
    spa_pod_builder_init(&b, buffer, sizeof buffer);
    const spa_pod* params[] = {videoFormats(b)};
    // PW_STREAM_FLAG_RT_PROCESS is not among the flags, so onProcess runs on the loop's thread
    // under its lock. With that flag it would run on PipeWire's realtime thread, and the lock
    // would no longer protect `held`, `frames` and `handler`.
    const int res = pw_stream_connect(
        stream, PW_DIRECTION_INPUT, node,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS),
        params, 1);
    pw_thread_loop_unlock(loop);
    if (res < 0)
        throw failure(QCoreApplication::translate(
                          "orv::ScreenCast", "the screen cast's stream cannot be connected (%1)")
                          .arg(QString::fromLocal8Bit(strerror(-res))));
}

// The order matters: the held buffer goes back while its stream exists, the stream goes before its
// core, and the core before its context. The lock must be free before the loop stops, since
// stopping joins the thread, which needs the lock to finish. Destroying the stream may still call
// the callbacks, which find State's fields intact.
ScreenCast::State::~State() {
    if (loop) {
        pw_thread_loop_lock(loop);
        if (stream) {
            release();
            pw_stream_destroy(stream);
        }
        if (core) pw_core_disconnect(core);
        pw_thread_loop_unlock(loop);
        pw_thread_loop_stop(loop);
        if (context) pw_context_destroy(context);
        pw_thread_loop_destroy(loop);
    }
    // The session is empty where CreateSession did not succeed, and there is nothing to close. The
    // reply is not waited for, so the destructor does not hang on a slow portal.
    if (!session.isEmpty())
        bus.call(QDBusMessage::createMethodCall(portalService, session,
                                                QStringLiteral("org.freedesktop.portal.Session"),
                                                QStringLiteral("Close")),
                 QDBus::NoBlock);
}

void ScreenCast::State::onStateChanged(void* data, pw_stream_state, pw_stream_state state,
                                       const char* error) {
    auto* d = static_cast<State*>(data);
    if (state == PW_STREAM_STATE_STREAMING) {
        d->streaming = true;
        pw_thread_loop_signal(d->loop, false);
    } else if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
        // `ended` is never cleared: from here on frameAfter throws, upon which PortalCapture drops
        // this cast and opens another at the next capture. The signal wakes a waiter at once
        // instead of at its deadline.
        d->ended = true;
        d->error = QString::fromUtf8(error ? error : "");
        pw_thread_loop_signal(d->loop, false);
    }
}

void ScreenCast::State::onParamChanged(void* data, uint32_t id, const spa_pod* param) {
    auto* d = static_cast<State*>(data);
    // A null param means that the format was taken away; the last known one stays until the next
    // is agreed on.
    if (id != SPA_PARAM_Format || !param) return;
    uint32_t mediaType = 0, mediaSubtype = 0;
    if (spa_format_parse(param, &mediaType, &mediaSubtype) < 0 ||
        mediaType != SPA_MEDIA_TYPE_video || mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
        return;
    // The held buffer has the old format's size and layout, and mapped() would read it by the new
    // one. Until the next usable frame comes, frameAfter has no picture to give.
    d->release();
    spa_video_info_raw format{};
    if (spa_format_video_raw_parse(param, &format) < 0) return;
    d->format = format;
    uint8_t buffer[1024];
    spa_pod_builder b{};
    spa_pod_builder_init(&b, buffer, sizeof buffer);
    const spa_pod* params[] = {
        bufferParams(b),
        metaParam(b, SPA_META_Header, sizeof(spa_meta_header)),
        metaParam(b, SPA_META_VideoCrop, sizeof(spa_meta_region)),
    };
    // This completes the negotiation: the buffers are set up by these parameters once the format
    // is known.
    pw_stream_update_params(d->stream, params, 3);
}

void ScreenCast::State::onRemoveBuffer(void* data, pw_buffer* buffer) {
    auto* d = static_cast<State*>(data);
    // PipeWire is about to free this buffer, so it is forgotten and not queued back. The frame
    // count stays, so a count above the caller's does not promise that a picture is held.
    if (d->held == buffer) d->held = nullptr;
}

// Describes a buffer's pixels without copying them, or gives nullopt where they cannot be used.
// The pointer is good only while the buffer is out of the stream, so callers hold the loop's lock
// while they use it.
std::optional<MappedFrame> ScreenCast::State::mapped(pw_buffer* buffer) const {
    const spa_buffer* b = buffer->buffer;
    if (b->n_datas < 1 || !b->datas[0].data || !b->datas[0].chunk) return std::nullopt;
    const spa_data& data = b->datas[0];
    // A chunk of size 0 carries no picture, though its buffer may carry metadata. Such a buffer
    // must not replace the last good frame.
    if (data.chunk->size == 0 || (data.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED))
        return std::nullopt;
    if (const auto* header = static_cast<const spa_meta_header*>(
            spa_buffer_find_meta_data(b, SPA_META_Header, sizeof(spa_meta_header))))
        if (header->flags & SPA_META_HEADER_FLAG_CORRUPTED) return std::nullopt;
    QImage::Format qFormat;
    switch (format.format) {
    case SPA_VIDEO_FORMAT_BGRx:
    case SPA_VIDEO_FORMAT_BGRA:
        qFormat = QImage::Format_RGB32; // little-endian 0xffRRGGBB
        break;
    case SPA_VIDEO_FORMAT_RGBx:
    case SPA_VIDEO_FORMAT_RGBA:
        qFormat = QImage::Format_RGBX8888;
        break;
    default:
        return std::nullopt;
    }
    // Starts from the whole frame and narrows it to the crop, where one is given. Intersecting
    // keeps a crop that reaches past the frame within it.
    QRect rect(0, 0, int(format.size.width), int(format.size.height));
    if (const auto* crop = static_cast<const spa_meta_region*>(
            spa_buffer_find_meta_data(b, SPA_META_VideoCrop, sizeof(spa_meta_region))))
        if (crop->region.size.width > 0 && crop->region.size.height > 0)
            rect &= QRect(crop->region.position.x, crop->region.position.y,
                          int(crop->region.size.width), int(crop->region.size.height));
    const int stride = data.chunk->stride > 0 ? data.chunk->stride : rect.width() * 4;
    // The offset just past the last byte to be read, in 64 bits so that large sizes do not
    // overflow. A full 1920x1080 frame with stride 7680 and offset 0 gives 1079 * 7680 + 1920 * 4
    // = 8294400, so a mapping of 8294400 bytes is just enough.
    const quint64 end = quint64(data.chunk->offset) + quint64(rect.bottom()) * quint64(stride) +
                        quint64(rect.right() + 1) * 4;
    if (rect.isEmpty() || end > data.maxsize) return std::nullopt;
    // The first pixel of the crop: with the crop at (100, 50) and stride 7680 it lies 50 * 7680 +
    // 100 * 4 = 384400 bytes after the chunk's offset. Rows still follow each other by the full
    // stride.
    const uchar* bits = static_cast<const uchar*>(data.data) + data.chunk->offset +
                        qsizetype(rect.y()) * stride + qsizetype(rect.x()) * 4;
    return MappedFrame{bits, rect.size(), stride, qFormat};
}

void ScreenCast::State::onProcess(void* data) {
    auto* d = static_cast<State*>(data);
    // Only the newest frame counts; the older ones go back at once.
    pw_buffer* newest = nullptr;
    while (pw_buffer* next = pw_stream_dequeue_buffer(d->stream)) {
        if (newest) pw_stream_queue_buffer(d->stream, newest);
        newest = next;
    }
    if (!newest) return;
    const std::optional<MappedFrame> frame = d->mapped(newest);
    // An unusable frame goes straight back; the held frame and the count stay as they were, so
    // waiters go on waiting.
    if (!frame) {
        pw_stream_queue_buffer(d->stream, newest);
        return;
    }
    if (d->handler) d->handler(*frame);
    // The former frame is given back only now that a usable one replaces it, so frameAfter can
    // still serve a screen that has stopped changing.
    d->release();
    d->held = newest;
    ++d->frames;
    pw_thread_loop_signal(d->loop, false);
}

ScreenCast::ScreenCast(QDBusConnection bus, const QString& tokenFile)
    : d(std::make_unique<State>(std::move(bus))) {
    if (!d->bus.isConnected())
        throw failure(
            QCoreApplication::translate("orv::ScreenCast", "there is no desktop session bus (%1)")
                .arg(d->bus.lastError().message()));
    const uint version = portalProperty(d->bus, QStringLiteral("version")).toUInt();
    const uint sources = portalProperty(d->bus, QStringLiteral("AvailableSourceTypes")).toUInt();
    // Tests the monitor bit alone, whatever other sources are offered: 3 & 1 is 1 and passes, 2 &
    // 1 is 0 and ends here.
    if (version == 0 || !(sources & monitorSource))
        throw unavailable(QCoreApplication::translate("orv::ScreenCast",
                                                      "the desktop portal offers no screen cast"));
    const uint pointerModes =
        portalProperty(d->bus, QStringLiteral("AvailableCursorModes")).toUInt();

    const PortalResponse created = sessionStep(
        d->bus, QStringLiteral("CreateSession"), {},
        {{QStringLiteral("session_handle_token"), QStringLiteral("orv%1").arg(::getpid())}},
        callMs);
    // Kept in State before anything else can fail, so that each later throw closes the session
    // through State's destructor.
    d->session = created.results.value(QStringLiteral("session_handle")).toString();
    if (d->session.isEmpty())
        throw unavailable(
            QCoreApplication::translate("orv::ScreenCast", "the screen cast portal failed"));
    const QDBusObjectPath session(d->session);

    QVariantMap choice{{QStringLiteral("types"), monitorSource},
                       {QStringLiteral("multiple"), false}};
    // A hidden pointer is preferred, and an embedded one is the second choice: modes 3 give
    // hidden, modes 2 embedded. With neither bit the option is left out, and pointerHidden() stays
    // false.
    if (pointerModes & hiddenPointer) {
        choice.insert(QStringLiteral("cursor_mode"), hiddenPointer);
        d->pointerHidden = true;
    } else if (pointerModes & embeddedPointer) {
        choice.insert(QStringLiteral("cursor_mode"), embeddedPointer);
    }
    // Persistence and restore tokens exist from version 4 of the interface on. With a valid token
    // the portal can bring back the earlier choice without a dialog.
    if (version >= 4) {
        choice.insert(QStringLiteral("persist_mode"), persistUntilRevoked);
        const QString token = readToken(tokenFile);
        if (!token.isEmpty()) choice.insert(QStringLiteral("restore_token"), token);
    }
    sessionStep(d->bus, QStringLiteral("SelectSources"), {QVariant::fromValue(session)}, choice,
                callMs);
    // Here the user may be asked, hence the longer wait. The new token is stored before the
    // streams are looked at, so a failure further down does not lose it.
    const PortalResponse started = sessionStep(
        d->bus, QStringLiteral("Start"), {QVariant::fromValue(session), QString()}, {}, choiceMs);
    // A token is good for one restore: the portal hands out the next one here.
    storeToken(tokenFile, started.results.value(QStringLiteral("restore_token")).toString());
    const std::optional<StreamInfo> stream =
        firstStream(started.results.value(QStringLiteral("streams")));
    if (!stream)
        throw unavailable(QCoreApplication::translate("orv::ScreenCast",
                                                      "the screen cast portal gave no stream"));
    d->area = stream->area;

    QDBusMessage open = QDBusMessage::createMethodCall(
        portalService, portalPath, screenCastInterface, QStringLiteral("OpenPipeWireRemote"));
    open << QVariant::fromValue(session) << QVariantMap();
    const QDBusReply<QDBusUnixFileDescriptor> remote = d->bus.call(open, QDBus::Block, callMs);
    if (!remote.isValid() || !remote.value().isValid())
        throw failure(
            QCoreApplication::translate("orv::ScreenCast",
                                        "the screen cast portal gave no PipeWire connection (%1)")
                .arg(remote.error().message()));
    // The D-Bus reply closes its own descriptor when it goes out of scope, so PipeWire gets a
    // duplicate. It is numbered 3 or higher, clear of the standard streams, and is not inherited
    // by child processes.
    const int fd = ::fcntl(remote.value().fileDescriptor(), F_DUPFD_CLOEXEC, 3);
    if (fd < 0)
        throw failure(QCoreApplication::translate("orv::ScreenCast",
                                                  "the screen cast's PipeWire connection failed"));
    d->connectStream(fd, stream->node);

    // The stream runs once PipeWire has linked it to the compositor's; the frames come
    // when the screen changes (kwin sends none before), or at once (mutter).
    pw_thread_loop_lock(d->loop);
    timespec deadline{};
    // The deadline is a fixed moment, so wake-ups for other reasons do not lengthen the wait.
    // Waiting releases the lock, which lets the callbacks run and set the flags that the loop
    // tests again.
    pw_thread_loop_get_time(d->loop, &deadline, int64_t(streamingMs) * SPA_NSEC_PER_MSEC);
    while (!d->streaming && !d->ended)
        if (pw_thread_loop_timed_wait_full(d->loop, &deadline) == -ETIMEDOUT) break;
    // A stream that started and ended before this thread woke counts as failed. Both results are
    // copied under the lock, as the callbacks may change the fields once it is released.
    const bool streaming = d->streaming && !d->ended;
    const QString error = d->error;
    pw_thread_loop_unlock(d->loop);
    if (!streaming)
        throw failure(
            error.isEmpty()
                ? QCoreApplication::translate("orv::ScreenCast", "the screen cast does not start")
                : QCoreApplication::translate("orv::ScreenCast", "the screen cast ended (%1)")
                      .arg(error));
}

ScreenCast::~ScreenCast() = default;

// Needs no lock: the area and pointerHidden are written only in the constructor, before any caller
// can ask for them.
QRect ScreenCast::area() const {
    return d->area;
}

bool ScreenCast::pointerHidden() const {
    return d->pointerHidden;
}

quint64 ScreenCast::frameCount() const {
    pw_thread_loop_lock(d->loop);
    const quint64 count = d->frames;
    pw_thread_loop_unlock(d->loop);
    return count;
}

// Only frames that come after this call count as new; on a still screen the held frame is returned
// once the wait is over.
std::optional<QImage> ScreenCast::nextFrame(int settleMs) {
    return frameAfter(frameCount(), settleMs);
}

// Waits until more than `count` frames have come or `waitMs` has passed: with count 7 it returns
// at once if 8 are there already. After a timeout it still gives the held frame, since a screen
// that sent nothing new looks as it did. The result is nullopt only where no usable frame is held.
std::optional<QImage> ScreenCast::frameAfter(quint64 count, int waitMs) {
    State* d = this->d.get();
    pw_thread_loop_lock(d->loop);
    timespec deadline{};
    pw_thread_loop_get_time(d->loop, &deadline, int64_t(waitMs) * SPA_NSEC_PER_MSEC);
    while (d->frames <= count && !d->ended)
        if (pw_thread_loop_timed_wait_full(d->loop, &deadline) == -ETIMEDOUT) break;
    std::optional<QImage> image;
    if (!d->ended && d->held)
        if (const std::optional<MappedFrame> frame = d->mapped(d->held)) {
            // A copy of its own: the buffer goes back to the compositor.
            const QImage view(frame->bits, frame->size.width(), frame->size.height(), frame->stride,
                              frame->format);
            // Both branches make pixels of their own, and do so before the lock is released: after
            // that onProcess may give the buffer back and the compositor may draw into it.
            image = view.format() == QImage::Format_RGB32
                        ? view.copy()
                        : view.convertToFormat(QImage::Format_RGB32);
        }
    const QString error = d->error;
    const bool ended = d->ended;
    pw_thread_loop_unlock(d->loop);
    if (ended)
        throw failure(
            error.isEmpty()
                ? QCoreApplication::translate("orv::ScreenCast", "the screen cast has ended")
                : QCoreApplication::translate("orv::ScreenCast", "the screen cast ended (%1)")
                      .arg(error));
    // A null image here is a copy that could not be allocated, unlike nullopt, which means there
    // was no frame to copy.
    if (image && image->isNull())
        throw failure(
            QCoreApplication::translate("orv::ScreenCast", "not enough memory for the capture"));
    return image;
}

// Because onProcess calls the handler under the same lock, the old one is no longer running when
// this returns on another thread, and it is not called again. An empty function turns the calls
// off.
void ScreenCast::setFrameHandler(std::function<void(const MappedFrame&)> handler) {
    pw_thread_loop_lock(d->loop);
    d->handler = std::move(handler);
    pw_thread_loop_unlock(d->loop);
}

} // namespace orv
