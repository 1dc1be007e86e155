// Arbitrary bytes as a picture decoder's answer: reading it either gives a picture within
// the size limits, of exactly the answer's pixels, or raises the program's Exception.
#include "core/Exception.h"
#include "pictures/PictureDecoder.h"
#include "pictures/PictureLoader.h"

#include <cstdint>
#include <cstdlib>

using namespace orv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray answer(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QImage image = readAnswer(answer);
        if (image.isNull() || image.width() > maxPictureSide || image.height() > maxPictureSide ||
            pictureAnswer(image) != answer)
            std::abort();
    } catch (const Exception&) {
    }
    return 0;
}
