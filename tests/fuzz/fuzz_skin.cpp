// Arbitrary bytes as a skin picture, decoded as the program decodes it, in a decoder
// process (this program in its decoder mode): the load either returns a picture within
// the size limits or throws the program's Exception; it never crashes, hangs or throws
// anything else, whatever the decoder libraries do. A fault in the decoder shows in its
// own sanitizer report on standard error.
//
// The first byte picks the type. With its top bit clear the rest of the input is the
// file; with it set the rest is a list of three-byte edits (offset high, offset low,
// value) to the test fixture of that type, so that short runs reach deep into each
// decoder instead of failing at the signature. Bit 6 also cuts the edited file short.
#include "core/Exception.h"
#include "pictures/PictureDecoder.h"
#include "pictures/PictureLoader.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace orv;

namespace {

const PictureType types[] = {PictureType::Bitmap, PictureType::Jpeg, PictureType::Icon,
                             PictureType::Wmf, PictureType::Emf};
const char* const fixtures[] = {"skin-120x300.bmp", "skin.jpg", "skin.ico", "skin.wmf", "skin.emf"};
QByteArray seeds[5];

QByteArray edited(QByteArray file, const uint8_t* edits, size_t size, bool cut) {
    if (file.isEmpty()) return file;
    for (size_t i = 0; i + 3 <= size; i += 3)
        file[((edits[i] << 8) | edits[i + 1]) % file.size()] = char(edits[i + 2]);
    if (cut && size >= 2) file.truncate(((edits[0] << 8) | edits[1]) % file.size());
    return file;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (isDecoderCall(*argc, *argv)) std::exit(runDecoder(*argc, *argv));
    const QString dir = QString::fromUtf8(__FILE__).section('/', 0, -3) + "/fixtures/";
    for (int i = 0; i < 5; ++i) {
        QFile f(dir + fixtures[i]);
        if (f.open(QIODevice::ReadOnly)) seeds[i] = f.readAll();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int kind = (data[0] & 0x3F) % 5;
    const QByteArray file =
        data[0] & 0x80 ? edited(seeds[kind], data + 1, size - 1, data[0] & 0x40)
                       : QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        const QImage image = decodePictureApart(file, types[kind]);
        if (image.isNull() || image.width() > maxPictureSide || image.height() > maxPictureSide)
            std::abort();
    } catch (const Exception&) {
    }
    return 0;
}
