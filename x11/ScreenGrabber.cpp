#include "x11/ScreenGrabber.h"

#include "core/Exception.h"
#include "x11/Xcb.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

namespace platform {
namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

QString XErrorText(xcb_generic_error_t* error) {
    Reply<xcb_generic_error_t> owned(error);
    return error ? QString("X error %1").arg(error->error_code)
                 : QString("the X connection is broken");
}

// How the server lays out the root window's pixels, and the image format that matches.
struct PixelFormat {
    QImage::Format Format = QImage::Format_Invalid;
    int BitsPerPixel = 0;
    // The padding bits above the colour, which the server leaves undefined but the
    // image format wants set.
    quint32 Opaque = 0;
};

PixelFormat RootFormat(const xcb_setup_t* setup, const xcb_screen_t* screen) {
    int bitsPerPixel = 0;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == screen->root_depth && it.data->scanline_pad == 32)
            bitsPerPixel = it.data->bits_per_pixel;
    const xcb_visualtype_t* visual = nullptr;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem && !visual; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual) visual = v.data;
    const bool hostOrder =
        setup->image_byte_order ==
        (Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST);
    struct Known {
        int depth, bitsPerPixel;
        quint32 red, blue;
        PixelFormat format;
    } known[] = {
        {24, 32, 0xff0000, 0xff, {QImage::Format_RGB32, 32, 0xff000000}},
        {30, 32, 0x3ff00000, 0x3ff, {QImage::Format_RGB30, 32, 0xc0000000}},
        {16, 16, 0xf800, 0x1f, {QImage::Format_RGB16, 16, 0}},
    };
    for (const Known& k : known)
        if (hostOrder && visual && k.depth == screen->root_depth &&
            k.bitsPerPixel == bitsPerPixel && k.red == visual->red_mask &&
            k.blue == visual->blue_mask)
            return k.format;
    throw Exception(QString("Unsupported screen format: depth %1, %2 bits per pixel")
                        .arg(screen->root_depth)
                        .arg(bitsPerPixel));
}

struct Segment {
    xcb_shm_seg_t Id = 0;
    uchar* Address = nullptr;
    size_t Size = 0;
};

// Shared segments between captures. An image made on a segment gives it back when its
// last copy goes, on whatever thread that happens; one segment is kept for the next
// capture, so the memory does not grow with the number of captures.
class SegmentPool {
public:
    explicit SegmentPool(xcb_connection_t* c) : Conn(c) {}
    ~SegmentPool() {
        if (Spare) Release(*Spare);
    }

    std::optional<Segment> Take(size_t size) {
        std::lock_guard lock(Mutex);
        if (Spare && Spare->Size >= size) return std::exchange(Spare, std::nullopt);
        return std::nullopt;
    }

    void GiveBack(const Segment& s) {
        std::optional<Segment> drop = s;
        {
            std::lock_guard lock(Mutex);
            if (!Spare || Spare->Size < s.Size) std::swap(drop, Spare);
        }
        if (drop) Release(*drop);
    }

    // A new segment attached on the server's side. `refused` tells that the server cannot
    // reach this process's shared memory at all (another host or IPC namespace).
    std::optional<Segment> Create(size_t size, bool& refused) {
        const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (id < 0) return std::nullopt;
        void* address = shmat(id, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return std::nullopt;
        }
        const Segment s{xcb_generate_id(Conn), static_cast<uchar*>(address), size};
        xcb_generic_error_t* error =
            xcb_request_check(Conn, xcb_shm_attach_checked(Conn, s.Id, uint32_t(id), 0));
        // Removed as soon as the server holds it: the system frees it once both sides let
        // go, also when either of them crashes.
        shmctl(id, IPC_RMID, nullptr);
        if (error) {
            std::free(error);
            shmdt(address);
            refused = true;
            return std::nullopt;
        }
        return s;
    }

private:
    void Release(const Segment& s) {
        // Once the application is being torn down its connection may be closed already;
        // the server has then dropped the segment with it.
        if (QCoreApplication::instance()) xcb_shm_detach(Conn, s.Id);
        shmdt(s.Address);
    }

    xcb_connection_t* const Conn;
    std::mutex Mutex;
    std::optional<Segment> Spare;
};

// What holds the memory of delivered pixels; deleting it gives the memory back.
struct Holder {
    virtual ~Holder() = default;
};

struct ReplyHolder : Holder {
    explicit ReplyHolder(void* r) : Reply(r) {}
    ~ReplyHolder() override { std::free(Reply); }
    void* Reply;
};

struct SegmentHolder : Holder {
    SegmentHolder(std::shared_ptr<SegmentPool> p, const Segment& s) : Pool(std::move(p)), Seg(s) {}
    ~SegmentHolder() override { Pool->GiveBack(Seg); }
    std::shared_ptr<SegmentPool> Pool;
    Segment Seg;
};

// Rows of pixels as the server delivered them.
struct Pixels {
    uchar* Data = nullptr;
    qsizetype Stride = 0;
    std::unique_ptr<Holder> Owner;
};

// Takes delivered rows as they arrive: `rows` rows from row `first` of the rectangle.
using RowSink = std::function<void(uchar* data, qsizetype stride, int first, int rows)>;

// Copies `rows` rows of `rowBytes` bytes and sets the padding bits on the way; with
// src == dst it only sets them.
void CopyRows(const uchar* src, qsizetype srcStride, uchar* dst, qsizetype dstStride,
              qsizetype rowBytes, int rows, quint32 opaque) {
    for (int y = 0; y < rows; ++y, src += srcStride, dst += dstStride) {
        if (!opaque) {
            if (src != dst) std::memcpy(dst, src, size_t(rowBytes));
            continue;
        }
        const quint32* s = reinterpret_cast<const quint32*>(src);
        quint32* d = reinterpret_cast<quint32*>(dst);
        for (qsizetype x = 0; x < rowBytes / 4; ++x)
            d[x] = s[x] | opaque;
    }
}

[[noreturn]] void NoMemory(QSize size) {
    throw Exception(QString("Not enough memory for a capture of %1 x %2 pixels")
                        .arg(size.width())
                        .arg(size.height()));
}

int DefaultScreenNumber() {
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen)) std::free(host);
    return screen;
}

} // namespace

struct ScreenGrabber::State {
    xcb_connection_t* Conn = nullptr;
    xcb_window_t Root = 0;
    PixelFormat Format;
    bool Shm = false;
    std::shared_ptr<SegmentPool> Pool;

    // Through a shared segment; nullopt when none can be had for this capture. The
    // rectangle goes in bands, all asked for at once, so that `sink` works on one band
    // while the server fills the next.
    std::optional<Pixels> FetchShm(const QRect& r, const RowSink& sink) {
        const qsizetype stride = (qsizetype(r.width()) * Format.BitsPerPixel + 31) / 32 * 4;
        const size_t size = size_t(stride) * size_t(r.height());
        std::optional<Segment> seg = Pool->Take(size);
        if (!seg) {
            bool refused = false;
            seg = Pool->Create(size, refused);
            if (refused) Shm = false;
            if (!seg) return std::nullopt;
        }
        auto holder = std::make_unique<SegmentHolder>(Pool, *seg);

        const int bandRows = int(std::max<qsizetype>(1, (2 << 20) / stride));
        std::vector<xcb_shm_get_image_cookie_t> bands;
        for (int y = 0; y < r.height(); y += bandRows)
            bands.push_back(
                xcb_shm_get_image(Conn, Root, int16_t(r.x()), int16_t(r.y() + y),
                                  uint16_t(r.width()), uint16_t(std::min(bandRows, r.height() - y)),
                                  ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, seg->Id, uint32_t(y * stride)));
        for (size_t i = 0; i < bands.size(); ++i) {
            xcb_generic_error_t* error = nullptr;
            Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(Conn, bands[i], &error));
            std::free(error);
            const int first = int(i) * bandRows, rows = std::min(bandRows, r.height() - first);
            if (!reply || reply->size != size_t(stride) * size_t(rows)) {
                for (++i; i < bands.size(); ++i)
                    xcb_discard_reply(Conn, bands[i].sequence);
                return std::nullopt;
            }
            sink(seg->Address + first * stride, stride, first, rows);
        }
        return Pixels{seg->Address, stride, std::move(holder)};
    }

    Pixels FetchPlain(const QRect& r, const RowSink& sink) {
        xcb_generic_error_t* error = nullptr;
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            Conn,
            xcb_get_image(Conn, XCB_IMAGE_FORMAT_Z_PIXMAP, Root, int16_t(r.x()), int16_t(r.y()),
                          uint16_t(r.width()), uint16_t(r.height()), ~0u),
            &error);
        if (!reply) throw Exception("Cannot copy the screen: " + XErrorText(error));
        Pixels p{xcb_get_image_data(reply), xcb_get_image_data_length(reply) / r.height(),
                 std::make_unique<ReplyHolder>(reply)};
        sink(p.Data, p.Stride, 0, r.height());
        return p;
    }

    // The pixels of `r`, which lies inside the root window.
    Pixels Fetch(const QRect& r, const RowSink& sink) {
        if (Shm)
            if (std::optional<Pixels> p = FetchShm(r, sink)) return std::move(*p);
        return FetchPlain(r, sink);
    }
};

ScreenGrabber::ScreenGrabber(bool allowShm) : ScreenGrabber(ProgramXConnection(), allowShm) {}

ScreenGrabber::ScreenGrabber(xcb_connection_t* connection, bool allowShm)
    : d(std::make_unique<State>()) {
    d->Conn = connection;
    if (!d->Conn) throw Exception("Screen capture needs an X11 display");
    const xcb_setup_t* setup = xcb_get_setup(d->Conn);
    auto screens = xcb_setup_roots_iterator(setup);
    for (int n = DefaultScreenNumber(); n > 0 && screens.rem > 1; --n)
        xcb_screen_next(&screens);
    d->Root = screens.data->root;
    d->Format = RootFormat(setup, screens.data);
    d->Pool = std::make_shared<SegmentPool>(d->Conn);

    const xcb_query_extension_reply_t* shm =
        allowShm ? xcb_get_extension_data(d->Conn, &xcb_shm_id) : nullptr;
    if (shm && shm->present) {
        Reply<xcb_shm_query_version_reply_t> version(
            xcb_shm_query_version_reply(d->Conn, xcb_shm_query_version(d->Conn), nullptr));
        d->Shm = version != nullptr;
    }
}

ScreenGrabber::~ScreenGrabber() = default;

bool ScreenGrabber::UsesShm() const {
    return d->Shm;
}

QImage ScreenGrabber::Grab(const QRect& rect) {
    if (rect.isEmpty())
        throw Exception(QString("Cannot capture an empty rectangle of %1 x %2 pixels")
                            .arg(rect.width())
                            .arg(rect.height()));
    // The root window spans every monitor, so only what lies outside it is off screen;
    // GetImage refuses such rectangles, so only the part inside is asked for.
    Reply<xcb_get_geometry_reply_t> root(
        xcb_get_geometry_reply(d->Conn, xcb_get_geometry(d->Conn, d->Root), nullptr));
    if (!root) throw Exception("Cannot copy the screen: the X connection is broken");
    const QRect part = rect & QRect(0, 0, root->width, root->height);
    const int pixelBytes = d->Format.BitsPerPixel / 8;
    const qsizetype rowBytes = qsizetype(part.width()) * pixelBytes;
    const quint32 opaque = d->Format.Opaque;

    if (part == rect) {
        // The image takes over the delivered memory: no copy on our side.
        Pixels p = d->Fetch(rect, [&](uchar* data, qsizetype stride, int, int rows) {
            CopyRows(data, stride, data, stride, rowBytes, rows, opaque);
        });
        QImage image(
            p.Data, rect.width(), rect.height(), p.Stride, d->Format.Format,
            [](void* holder) { delete static_cast<Holder*>(holder); }, p.Owner.get());
        if (image.isNull()) NoMemory(rect.size());
        p.Owner.release(); // now the image's
        return image;
    }

    QImage image(rect.size(), d->Format.Format);
    if (image.isNull()) NoMemory(rect.size());
    image.fill(Qt::black);
    if (!part.isEmpty()) {
        const QPoint at = part.topLeft() - rect.topLeft();
        d->Fetch(part, [&](uchar* data, qsizetype stride, int first, int rows) {
            CopyRows(data, stride, image.scanLine(at.y() + first) + qsizetype(at.x()) * pixelBytes,
                     image.bytesPerLine(), rowBytes, rows, opaque);
        });
    }
    return image;
}

ScreenGrabber& X11ScreenSource::grabber() {
    if (!Grabber) Grabber.emplace();
    return *Grabber;
}

QImage X11ScreenSource::grab(const QRect& rect) {
    return grabber().Grab(rect);
}

} // namespace platform
