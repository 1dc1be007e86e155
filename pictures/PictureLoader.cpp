#include "pictures/PictureLoader.h"

#include "core/Exception.h"
#include "pictures/PictureDecoder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <malloc.h>
#include <memory>

extern "C" {
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/gd.h>
}

namespace orv {

namespace {

// Anything larger cannot hold a picture within the pixel limit.
constexpr qint64 maxFileBytes = 128 * 1024 * 1024;
// A metafile is a program: its drawing grows with its size (as SVG text, several times
// over), so it is held to a size no skin comes near. Its time is the decoder process's.
constexpr qsizetype maxMetafileBytes = 4 * 1024 * 1024;

// What libwmf may allocate for one metafile besides the picture itself.
constexpr size_t maxWmfHeapBytes = 256 * 1024 * 1024;

[[noreturn]] void fail(const QString& message) {
    throw Exception(message);
}

QString invalidText(PictureType type) {
    switch (type) {
    case PictureType::Bitmap:
        return QCoreApplication::translate("orv::PictureLoader", "Bitmap image is not valid");
    case PictureType::Jpeg:
        return QCoreApplication::translate("orv::PictureLoader", "JPEG image is not valid");
    case PictureType::Icon:
        return QCoreApplication::translate("orv::PictureLoader", "Icon image is not valid");
    case PictureType::Wmf:
    case PictureType::Emf:
        break;
    }
    return QCoreApplication::translate("orv::PictureLoader", "Metafile is not valid");
}

void checkSize(qint64 width, qint64 height, PictureType type) {
    if (width <= 0 || height <= 0) fail(invalidText(type));
    if (width > maxPictureSide || height > maxPictureSide || width * height > maxPicturePixels)
        fail(QCoreApplication::translate("orv::PictureLoader",
                                         "Picture is too large (%1 x %2 pixels)")
                 .arg(width)
                 .arg(height));
}

quint32 u32(const QByteArray& d, qsizetype at) {
    return qFromLittleEndian<quint32>(d.data() + at);
}
qint32 i32(const QByteArray& d, qsizetype at) {
    return qFromLittleEndian<qint32>(d.data() + at);
}
quint16 u16(const QByteArray& d, qsizetype at) {
    return qFromLittleEndian<quint16>(d.data() + at);
}

// The parts of a bitmap's info header (the old OS/2 one or the Windows one) that decide
// how many bytes its pixels take.
struct DibInfo {
    quint32 size = 0;
    qint64 width = 0, height = 0;
    quint32 bits = 0, compression = 0, colours = 0, paletteEntry = 4;

    bool uncompressed() const { return compression == 0 || compression == 3 || compression == 6; }
    qint64 pixelBytes() const { return (width * bits + 31) / 32 * 4 * height; }
    // The colour masks of a Windows header with bit fields, then the palette.
    qint64 tableBytes() const {
        const qint64 masks = compression == 3 && size == 40 ? 12 : 0;
        return masks + qint64(colours ? colours : bits <= 8 ? 1u << bits : 0) * paletteEntry;
    }
};

// Reads the info header at `at`, which must end by `end`, and checks the size it claims.
DibInfo readDibInfo(const QByteArray& d, qsizetype at, qsizetype end, PictureType type) {
    if (end - at < 12) fail(invalidText(type));
    DibInfo info;
    info.size = u32(d, at);
    if (info.size == 12) {
        info.width = u16(d, at + 4);
        info.height = u16(d, at + 6);
        info.bits = u16(d, at + 10);
        info.paletteEntry = 3;
    } else {
        if (info.size < 40 || end - at < 40) fail(invalidText(type));
        info.width = i32(d, at + 4);
        info.height = std::abs(qint64(i32(d, at + 8))); // negative: stored top row first
        info.bits = u16(d, at + 14);
        info.compression = u32(d, at + 16);
        info.colours = u32(d, at + 32);
    }
    checkSize(info.width, info.height, type);
    const quint32 bits[] = {1, 4, 8, 16, 24, 32};
    if (std::find(std::begin(bits), std::end(bits), info.bits) == std::end(bits))
        fail(invalidText(type));
    return info;
}

// Qt's reader takes a bitmap's size on trust and fills missing rows with whatever it
// finds, so the size and the extent of uncompressed pixel data are checked here.
void checkBitmap(const QByteArray& d) {
    if (d.size() < 14 || !d.startsWith("BM")) fail(invalidText(PictureType::Bitmap));
    const DibInfo info = readDibInfo(d, 14, d.size(), PictureType::Bitmap);
    if (info.uncompressed() && qint64(u32(d, 10)) + info.pixelBytes() > d.size())
        fail(QCoreApplication::translate("orv::PictureLoader", "Bitmap image is truncated"));
}

// libjpeg fills a truncated scan with grey and calls it a warning; a JPEG whose last
// scan is not followed by its end marker is refused instead.
void checkJpegEnd(const QByteArray& d) {
    const qsizetype lastScan = d.lastIndexOf(QByteArrayView("\xFF\xDA", 2));
    if (d.lastIndexOf(QByteArrayView("\xFF\xD9", 2)) < lastScan)
        fail(QCoreApplication::translate("orv::PictureLoader", "JPEG image is truncated"));
}

QImage readWithQt(const QByteArray& data, const char* format, PictureType type) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    if (!reader.canRead()) fail(invalidText(type));
    const QSize declared = reader.size();
    if (declared.isValid()) checkSize(declared.width(), declared.height(), type);
    QImage image;
    if (!reader.read(&image)) fail(invalidText(type));
    checkSize(image.width(), image.height(), type); // an icon's entry may understate it
    return image;
}

// --- WMF through libwmf's gd device ----------------------------------------------

struct WmfContext {
    size_t heapUsed = 0;
    QByteArray png;
};

void* wmfMalloc(void* context, size_t size) {
    auto* c = static_cast<WmfContext*>(context);
    if (size > maxWmfHeapBytes - c->heapUsed) return nullptr;
    void* p = std::malloc(size);
    if (p) c->heapUsed += malloc_usable_size(p);
    return p;
}

void* wmfRealloc(void* context, void* mem, size_t size) {
    auto* c = static_cast<WmfContext*>(context);
    const size_t old = mem ? malloc_usable_size(mem) : 0;
    if (size > old && size - old > maxWmfHeapBytes - c->heapUsed) return nullptr;
    void* p = std::realloc(mem, size);
    if (p) c->heapUsed = c->heapUsed - std::min(c->heapUsed, old) + malloc_usable_size(p);
    return p;
}

void wmfFree(void* context, void* mem) {
    if (!mem) return;
    size_t& used = static_cast<WmfContext*>(context)->heapUsed;
    used -= std::min(used, malloc_usable_size(mem));
    std::free(mem);
}

int wmfPngSink(void* context, char* buffer, int length) {
    static_cast<WmfContext*>(context)->png.append(buffer, length);
    return length;
}

// A bitmap carried in a metafile record, from `at` to the record's `end`: libwmf reads
// as many pixels as its header claims, whatever the record holds.
void checkWmfBitmap(const QByteArray& d, qsizetype at, qsizetype end) {
    const DibInfo info = readDibInfo(d, at, end, PictureType::Wmf);
    if (info.uncompressed() && at + info.size + info.tableBytes() + info.pixelBytes() > end)
        fail(QCoreApplication::translate("orv::PictureLoader", "Metafile is truncated"));
}

// Walks the records of a WMF, with or without its placeable header, to the end record.
void checkWmf(const QByteArray& d) {
    const QString invalid = invalidText(PictureType::Wmf);
    constexpr quint32 placeableKey = 0x9AC6CDD7;
    qsizetype offset = d.size() >= 22 && u32(d, 0) == placeableKey ? 22 : 0;
    if (d.size() - offset < 18 || u16(d, offset + 2) != 9) fail(invalid);
    offset += 18;
    for (;;) {
        if (d.size() - offset < 6)
            fail(QCoreApplication::translate("orv::PictureLoader", "Metafile is truncated"));
        const qint64 size = qint64(u32(d, offset)) * 2;
        const quint16 function = u16(d, offset + 4);
        if (size < 6) fail(invalid);
        if (size > d.size() - offset)
            fail(QCoreApplication::translate("orv::PictureLoader", "Metafile is truncated"));
        if (function == 0) break; // the end record
        // Records with a bitmap, and where in them it starts; some come without one.
        qsizetype bitmap = 0;
        switch (function) {
        case 0x0F43:
            bitmap = 28;
            break; // STRETCHDIB
        case 0x0D33:
            bitmap = 24;
            break; // SETDIBTODEV
        case 0x0142:
            bitmap = 10;
            break;   // DIBCREATEPATTERNBRUSH
        case 0x0940: // DIBBITBLT
        case 0x0B41: // DIBSTRETCHBLT
            if (size / 2 != (function >> 8) + 3) bitmap = function == 0x0940 ? 22 : 26;
            break;
        default:
            break;
        }
        if (bitmap) checkWmfBitmap(d, offset + bitmap, offset + size);
        offset += size;
    }
}

QImage decodeWmf(const QByteArray& data) {
    checkWmf(data);
    const QString invalid = invalidText(PictureType::Wmf);
    WmfContext context;
    wmfAPI_Options options{};
    options.context = &context;
    options.malloc = wmfMalloc;
    options.realloc = wmfRealloc;
    options.free = wmfFree;
    options.function = wmf_gd_function;
    const unsigned long flags = WMF_OPT_ALLOC | WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL |
                                WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    wmfAPI* api = nullptr;
    const wmf_error_t created = wmf_api_create(&api, flags, &options);
    const std::unique_ptr<wmfAPI, decltype(&wmf_api_destroy)> owner(api, wmf_api_destroy);
    if (created != wmf_E_None)
        fail(QCoreApplication::translate("orv::PictureLoader", "Metafiles cannot be drawn"));

    QByteArray bytes = data; // libwmf reads through a non-const pointer
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(bytes.data()), long(bytes.size())) !=
        wmf_E_None)
        fail(invalid);
    wmfD_Rect bbox{};
    if (wmf_scan(api, 0, &bbox) != wmf_E_None) fail(invalid);
    unsigned int width = 0, height = 0;
    if (wmf_display_size(api, &width, &height, 96, 96) != wmf_E_None) fail(invalid);
    checkSize(width, height, PictureType::Wmf);

    wmf_gd_t* device = WMF_GD_GetData(api);
    device->type = wmf_gd_png; // the gd image itself would outlive the API, so go by PNG
    device->flags |= WMF_GD_OUTPUT_MEMORY | WMF_GD_OWN_BUFFER;
    device->sink.context = &context;
    device->sink.function = wmfPngSink;
    device->bbox = bbox;
    device->width = width;
    device->height = height;
    const wmf_error_t played = wmf_play(api, 0, &bbox);
    if (played != wmf_E_None) fail(invalid);
    QImage image = QImage::fromData(context.png, "PNG");
    if (image.isNull()) fail(invalid);
    return image;
}

// --- EMF through libemf2svg and Qt SVG --------------------------------------------

// Walks the record chain (the converter trusts it more than it should) and returns
// the picture's size at 96 pixels per inch.
QSize checkEmf(const QByteArray& d) {
    const QString invalid = invalidText(PictureType::Emf);
    constexpr quint32 headerType = 1, eofType = 14, signature = 0x464D4520;
    if (d.size() < 88 || u32(d, 0) != headerType || u32(d, 40) != signature) fail(invalid);
    qsizetype offset = 0;
    for (;;) {
        if (d.size() - offset < 8)
            fail(QCoreApplication::translate("orv::PictureLoader", "Metafile is truncated"));
        const quint32 type = u32(d, offset), size = u32(d, offset + 4);
        if (size < 8 || size % 4 != 0) fail(invalid);
        if (size > d.size() - offset)
            fail(QCoreApplication::translate("orv::PictureLoader", "Metafile is truncated"));
        if (offset == 0 ? size < 88 : type == headerType) fail(invalid);
        if (type == eofType) break;
        offset += size;
    }
    // The frame is in hundredths of a millimetre; the bounds, in device pixels, stand in
    // for an empty frame.
    auto pixels = [](qint64 hundredthsMm) {
        return qint64(std::lround(hundredthsMm * 96 / 2540.0));
    };
    qint64 width = pixels(qint64(i32(d, 32)) - i32(d, 24));
    qint64 height = pixels(qint64(i32(d, 36)) - i32(d, 28));
    if (width <= 0 || height <= 0) {
        width = qint64(i32(d, 16)) - i32(d, 8) + 1;
        height = qint64(i32(d, 20)) - i32(d, 12) + 1;
    }
    checkSize(width, height, PictureType::Emf);
    return QSize(int(width), int(height));
}

QImage decodeEmf(const QByteArray& data) {
    const QSize size = checkEmf(data);
    generatorOptions options{};
    options.svgDelimiter = true;
    options.imgWidth = size.width();
    options.imgHeight = size.height();
    QByteArray bytes = data; // the converter reads through a non-const pointer
    // The converter reads the header's description without bounds; it draws nothing.
    qToLittleEndian<quint32>(0, bytes.data() + 60);
    qToLittleEndian<quint32>(0, bytes.data() + 64);
    char* svg = nullptr;
    size_t svgLength = 0;
    const int converted = emf2svg(bytes.data(), size_t(bytes.size()), &svg, &svgLength, &options);
    const std::unique_ptr<char, decltype(&std::free)> owner(svg, std::free);
    if (!converted || !svg) fail(invalidText(PictureType::Emf));
    QSvgRenderer renderer(QByteArray(svg, qsizetype(svgLength)));
    if (!renderer.isValid()) fail(invalidText(PictureType::Emf));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return image;
}

} // namespace

std::optional<PictureType> pictureTypeFor(const QString& extension) {
    const QString e = extension.toLower();
    if (e == "bmp") return PictureType::Bitmap;
    if (e == "jpg" || e == "jpeg") return PictureType::Jpeg;
    if (e == "ico") return PictureType::Icon;
    if (e == "wmf") return PictureType::Wmf;
    if (e == "emf") return PictureType::Emf;
    return std::nullopt;
}

QImage decodePicture(const QByteArray& data, PictureType type) {
    switch (type) {
    case PictureType::Bitmap:
        checkBitmap(data);
        return readWithQt(data, "bmp", type);
    case PictureType::Jpeg: {
        QImage image = readWithQt(data, "jpeg", type);
        checkJpegEnd(data);
        return image;
    }
    case PictureType::Icon:
        return readWithQt(data, "ico", type);
    case PictureType::Wmf:
    case PictureType::Emf:
        if (data.size() > maxMetafileBytes)
            fail(QCoreApplication::translate("orv::PictureLoader", "Metafile is too large"));
        return type == PictureType::Wmf ? decodeWmf(data) : decodeEmf(data);
    }
    fail(invalidText(type));
}

QImage loadPicture(const QString& fileName) {
    const QFileInfo info(fileName);
    const std::optional<PictureType> type = pictureTypeFor(info.suffix());
    if (!type)
        fail(QCoreApplication::translate("orv::PictureLoader",
                                         "Unknown picture file extension (.%1)")
                 .arg(info.suffix()));
    const QString shown = QDir::toNativeSeparators(fileName);
    // Devices and pipes could block or never end.
    if (info.exists() && !info.isFile())
        fail(QCoreApplication::translate("orv::PictureLoader",
                                         "Cannot open file \"%1\". Not a regular file")
                 .arg(shown));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        fail(QCoreApplication::translate("orv::PictureLoader", "Cannot open file \"%1\". %2")
                 .arg(shown, file.errorString()));
    const QByteArray data = file.read(maxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        fail(QCoreApplication::translate("orv::PictureLoader", "Cannot read file \"%1\". %2")
                 .arg(shown, file.errorString()));
    if (data.size() > maxFileBytes)
        fail(QCoreApplication::translate("orv::PictureLoader", "Picture file \"%1\" is too large")
                 .arg(shown));
    return decodePictureApart(data, *type);
}

} // namespace orv
