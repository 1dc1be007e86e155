#pragma once

#include "pictures/PictureLoader.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORV_ADDRESS_SANITIZER 1
#endif

namespace orv {

// The argument that starts the program as a picture decoder.
inline constexpr char decoderModeArgument[] = "--decode-skin";

// A picture is decoded in a process of its own, so that a decoder library that crashes,
// loops or runs wild on a hostile file costs a failed load and nothing else. The process
// gets the file's bytes on its standard input and nothing else open, may not write files,
// and is held to these limits.
struct PictureDecoder {
    // The program and its first arguments; the picture type's name is added. By default
    // the running executable in its decoder mode.
    QString program = QStringLiteral("/proc/self/exe");
    QStringList arguments = {QString::fromLatin1(decoderModeArgument)};
    int wallMilliseconds = 5000;
    int cpuSeconds = 4;
    // Address space; none (0) in AddressSanitizer builds, whose shadow takes terabytes.
#ifdef ORV_ADDRESS_SANITIZER
    qint64 memoryBytes = 0;
#else
    qint64 memoryBytes = qint64(1) << 30;
#endif
};

// Decodes a picture file's bytes as the given type in a decoder process. Throws Exception
// with the decoder's own message, or when the decoder crashes, exceeds a limit or gives
// anything but a well-formed answer.
QImage decodePictureApart(const QByteArray& data, PictureType type,
                          const PictureDecoder& decoder = {});

// The decoder's side, run by main() before anything else: decodes standard input as the
// type its last argument names and answers on standard output. Returns the exit status.
bool isDecoderCall(int argc, char** argv);
int runDecoder(int argc, char** argv);

// The decoder's answer: "ORVP", then 'P', the width and the height (32 bits each, in the
// machine's order) and the rows as 32-bit ARGB; or 'E', the length and the UTF-8 text of
// the decoder's error message.
QByteArray pictureAnswer(const QImage& image);
QByteArray errorAnswer(const QString& message);
// The picture of an answer. Throws the message of an error answer, and Exception on
// anything but one complete, well-formed answer.
QImage readAnswer(const QByteArray& answer);

} // namespace orv
