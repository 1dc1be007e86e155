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

namespace orv {

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

QString xErrorText(xcb_generic_error_t* error) {
    Reply<xcb_generic_error_t> owned(error);
    return error ? QCoreApplication::translate("orv::ScreenGrabber", "X error %1")
                       .arg(error->error_code)
                 : QCoreApplication::translate("orv::ScreenGrabber", "the X connection is broken");
}

// How the server lays out the root window's pixels, and the image format that matches.
struct PixelFormat {
    QImage::Format format = QImage::Format_Invalid;
    int bitsPerPixel = 0;
    // The padding bits above the colour, which the server leaves undefined but the
    // image format wants set.
    quint32 opaque = 0;
};

PixelFormat rootFormat(const xcb_setup_t* setup, const xcb_screen_t* screen) {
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
    throw Exception(
        QCoreApplication::translate("orv::ScreenGrabber",
                                    "Unsupported screen format: depth %1, %2 bits per pixel")
            .arg(screen->root_depth)
            .arg(bitsPerPixel));
}

struct Segment {
    xcb_shm_seg_t id = 0;
    uchar* address = nullptr;
    size_t size = 0;
};

// Shared segments between captures. An image made on a segment gives it back when its
// last copy goes, on whatever thread that happens; one segment is kept for the next
// capture, so the memory does not grow with the number of captures.
class SegmentPool {
public:
    // `connectionStays`: the connection outlives the pool (one of the caller's own, not
    // Qt's, which closes as the application goes).
    SegmentPool(xcb_connection_t* c, bool connectionStays)
        : m_conn(c), m_connectionStays(connectionStays) {}
    ~SegmentPool() {
        if (m_spare) release(*m_spare);
    }

    std::optional<Segment> take(size_t size) {
        std::lock_guard lock(m_mutex);
        if (m_spare && m_spare->size >= size) return std::exchange(m_spare, std::nullopt);
        return std::nullopt;
    }

    void giveBack(const Segment& s) {
        std::optional<Segment> drop = s;
        {
            std::lock_guard lock(m_mutex);
            if (!m_spare || m_spare->size < s.size) std::swap(drop, m_spare);
        }
        if (drop) release(*drop);
    }

    // A new segment attached on the server's side. `refused` tells that the server cannot
    // reach this process's shared memory at all (another host or IPC namespace).
    std::optional<Segment> create(size_t size, bool& refused) {
        const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (id < 0) return std::nullopt;
        void* address = shmat(id, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return std::nullopt;
        }
        const Segment s{xcb_generate_id(m_conn), static_cast<uchar*>(address), size};
        xcb_generic_error_t* error =
            xcb_request_check(m_conn, xcb_shm_attach_checked(m_conn, s.id, uint32_t(id), 0));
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
    void release(const Segment& s) {
        // Once the application is being torn down its connection may be closed already;
        // the server has then dropped the segment with it.
        if (m_connectionStays || QCoreApplication::instance()) xcb_shm_detach(m_conn, s.id);
        shmdt(s.address);
    }

    xcb_connection_t* const m_conn;
    const bool m_connectionStays;
    std::mutex m_mutex;
    std::optional<Segment> m_spare;
};

// What holds the memory of delivered pixels; deleting it gives the memory back.
struct Holder {
    virtual ~Holder() = default;
};

struct ReplyHolder : Holder {
    explicit ReplyHolder(void* r) : reply(r) {}
    ~ReplyHolder() override { std::free(reply); }
    void* reply;
};

struct SegmentHolder : Holder {
    SegmentHolder(std::shared_ptr<SegmentPool> p, const Segment& s) : pool(std::move(p)), seg(s) {}
    ~SegmentHolder() override { pool->giveBack(seg); }
    std::shared_ptr<SegmentPool> pool;
    Segment seg;
};

// Rows of pixels as the server delivered them.
struct Pixels {
    uchar* data = nullptr;
    qsizetype stride = 0;
    std::unique_ptr<Holder> owner;
};

// Takes delivered rows as they arrive: `rows` rows from row `first` of the rectangle.
using RowSink = std::function<void(uchar* data, qsizetype stride, int first, int rows)>;

// Copies `rows` rows of `rowBytes` bytes and sets the padding bits on the way; with
// src == dst it only sets them.
void copyRows(const uchar* src, qsizetype srcStride, uchar* dst, qsizetype dstStride,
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

[[noreturn]] void noMemory(QSize size) {
    throw Exception(QCoreApplication::translate("orv::ScreenGrabber",
                                                "Not enough memory for a capture of %1 x %2 pixels")
                        .arg(size.width())
                        .arg(size.height()));
}

int defaultScreenNumber() {
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen)) std::free(host);
    return screen;
}

} // namespace

struct ScreenGrabber::State {
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
    PixelFormat format;
    bool shm = false;
    std::shared_ptr<SegmentPool> pool;

    // Through a shared segment; nullopt when none can be had for this capture. The
    // rectangle goes in bands, all asked for at once, so that `sink` works on one band
    // while the server fills the next.
    std::optional<Pixels> fetchShm(const QRect& r, const RowSink& sink) {
        const qsizetype stride = (qsizetype(r.width()) * format.bitsPerPixel + 31) / 32 * 4;
        const size_t size = size_t(stride) * size_t(r.height());
        std::optional<Segment> seg = pool->take(size);
        if (!seg) {
            bool refused = false;
            seg = pool->create(size, refused);
            if (refused) shm = false;
            if (!seg) return std::nullopt;
        }
        auto holder = std::make_unique<SegmentHolder>(pool, *seg);

        const int bandRows = int(std::max<qsizetype>(1, (2 << 20) / stride));
        std::vector<xcb_shm_get_image_cookie_t> bands;
        for (int y = 0; y < r.height(); y += bandRows)
            bands.push_back(
                xcb_shm_get_image(conn, root, int16_t(r.x()), int16_t(r.y() + y),
                                  uint16_t(r.width()), uint16_t(std::min(bandRows, r.height() - y)),
                                  ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, seg->id, uint32_t(y * stride)));
        for (size_t i = 0; i < bands.size(); ++i) {
            xcb_generic_error_t* error = nullptr;
            Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(conn, bands[i], &error));
            std::free(error);
            const int first = int(i) * bandRows, rows = std::min(bandRows, r.height() - first);
            if (!reply || reply->size != size_t(stride) * size_t(rows)) {
                for (++i; i < bands.size(); ++i)
                    xcb_discard_reply(conn, bands[i].sequence);
                return std::nullopt;
            }
            sink(seg->address + first * stride, stride, first, rows);
        }
        return Pixels{seg->address, stride, std::move(holder)};
    }

    Pixels fetchPlain(const QRect& r, const RowSink& sink) {
        xcb_generic_error_t* error = nullptr;
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            conn,
            xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(r.x()), int16_t(r.y()),
                          uint16_t(r.width()), uint16_t(r.height()), ~0u),
            &error);
        if (!reply)
            throw Exception(
                QCoreApplication::translate("orv::ScreenGrabber", "Cannot copy the screen: %1")
                    .arg(xErrorText(error)));
        Pixels p{xcb_get_image_data(reply), xcb_get_image_data_length(reply) / r.height(),
                 std::make_unique<ReplyHolder>(reply)};
        sink(p.data, p.stride, 0, r.height());
        return p;
    }

    // The pixels of `r`, which lies inside the root window.
    Pixels fetch(const QRect& r, const RowSink& sink) {
        if (shm)
            if (std::optional<Pixels> p = fetchShm(r, sink)) return std::move(*p);
        return fetchPlain(r, sink);
    }
};

ScreenGrabber::ScreenGrabber(bool allowShm) : ScreenGrabber(programXConnection(), allowShm) {}

ScreenGrabber::ScreenGrabber(xcb_connection_t* connection, bool allowShm)
    : d(std::make_unique<State>()) {
    d->conn = connection;
    if (!d->conn)
        throw Exception(QCoreApplication::translate("orv::ScreenGrabber",
                                                    "Screen capture needs an X11 display"));
    const xcb_setup_t* setup = xcb_get_setup(d->conn);
    auto screens = xcb_setup_roots_iterator(setup);
    for (int n = defaultScreenNumber(); n > 0 && screens.rem > 1; --n)
        xcb_screen_next(&screens);
    d->root = screens.data->root;
    d->format = rootFormat(setup, screens.data);
    d->pool = std::make_shared<SegmentPool>(d->conn, d->conn != programXConnection());

    const xcb_query_extension_reply_t* shm =
        allowShm ? xcb_get_extension_data(d->conn, &xcb_shm_id) : nullptr;
    if (shm && shm->present) {
        Reply<xcb_shm_query_version_reply_t> version(
            xcb_shm_query_version_reply(d->conn, xcb_shm_query_version(d->conn), nullptr));
        d->shm = version != nullptr;
    }
}

ScreenGrabber::~ScreenGrabber() = default;

bool ScreenGrabber::usesShm() const {
    return d->shm;
}

QImage ScreenGrabber::grab(const QRect& rect) {
    if (rect.isEmpty())
        throw Exception(
            QCoreApplication::translate("orv::ScreenGrabber",
                                        "Cannot capture an empty rectangle of %1 x %2 pixels")
                .arg(rect.width())
                .arg(rect.height()));
    // The root window spans every monitor, so only what lies outside it is off screen;
    // GetImage refuses such rectangles, so only the part inside is asked for.
    Reply<xcb_get_geometry_reply_t> root(
        xcb_get_geometry_reply(d->conn, xcb_get_geometry(d->conn, d->root), nullptr));
    if (!root)
        throw Exception(QCoreApplication::translate(
            "orv::ScreenGrabber", "Cannot copy the screen: the X connection is broken"));
    const QRect part = rect & QRect(0, 0, root->width, root->height);
    const int pixelBytes = d->format.bitsPerPixel / 8;
    const qsizetype rowBytes = qsizetype(part.width()) * pixelBytes;
    const quint32 opaque = d->format.opaque;

    if (part == rect) {
        // The image takes over the delivered memory: no copy on our side.
        Pixels p = d->fetch(rect, [&](uchar* data, qsizetype stride, int, int rows) {
            copyRows(data, stride, data, stride, rowBytes, rows, opaque);
        });
        QImage image(
            p.data, rect.width(), rect.height(), p.stride, d->format.format,
            [](void* holder) { delete static_cast<Holder*>(holder); }, p.owner.get());
        if (image.isNull()) noMemory(rect.size());
        p.owner.release(); // now the image's
        return image;
    }

    QImage image(rect.size(), d->format.format);
    if (image.isNull()) noMemory(rect.size());
    image.fill(Qt::black);
    if (!part.isEmpty()) {
        const QPoint at = part.topLeft() - rect.topLeft();
        d->fetch(part, [&](uchar* data, qsizetype stride, int first, int rows) {
            copyRows(data, stride, image.scanLine(at.y() + first) + qsizetype(at.x()) * pixelBytes,
                     image.bytesPerLine(), rowBytes, rows, opaque);
        });
    }
    return image;
}

ScreenGrabber& X11ScreenSource::grabber() {
    if (!m_grabber) m_grabber.emplace();
    return *m_grabber;
}

QImage X11ScreenSource::grab(const QRect& rect) {
    return grabber().grab(rect);
}

} // namespace orv
