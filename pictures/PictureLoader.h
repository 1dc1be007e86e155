#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

namespace orv {

// The picture file types a skin can be: bitmap, JPEG, icon and the two metafiles.
enum class PictureType { Bitmap, Jpeg, Icon, Wmf, Emf };

// The type a file name extension (without its dot, any letter case) names.
std::optional<PictureType> pictureTypeFor(const QString& extension);

// Pictures beyond these are refused before they are decoded, so that a hostile file
// cannot exhaust memory: each side, and the pixel count (64 MB at 32 bits a pixel).
constexpr int maxPictureSide = 8192;
constexpr qint64 maxPicturePixels = 16 * 1024 * 1024;

// Loads a picture file, its type chosen by its extension and never by its content, and
// decodes it in a decoder process (PictureDecoder.h). Throws Exception: unknown
// extension, unreadable file, damaged or too large picture, a decoder that failed.
QImage loadPicture(const QString& fileName);

// Decodes a picture file's bytes as the given type, in this process: the decoder's own
// work. Throws Exception as loadPicture.
QImage decodePicture(const QByteArray& data, PictureType type);

} // namespace orv
