#include "pictures/PictureDecoder.h"
#include "core/Exception.h"
#include "pictures/PictureLoader.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace orv {

namespace {

const QString fixtures = QStringLiteral(ORV_SOURCE_DIR "/tests/fixtures/");

// The message a decode raises; "" when it succeeds.
template <typename Decode> QString failure(Decode decode) {
    try {
        decode();
    } catch (const Exception& e) {
        return e.message;
    }
    return QString();
}

QImage smallPicture() {
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40));
    image.setPixelColor(2, 1, QColor(40, 40, 200, 128));
    return image;
}

// A decoder that is a shell script instead of the program; the type comes as $1.
PictureDecoder script(const QString& text) {
    PictureDecoder decoder;
    decoder.program = QStringLiteral("/bin/sh");
    decoder.arguments = {QStringLiteral("-c"), text, QStringLiteral("sh")};
    return decoder;
}

QByteArray withNumber(QByteArray answer, qsizetype at, quint32 value) {
    qToUnaligned(value, answer.data() + at);
    return answer;
}

} // namespace

// The skins that crash or hang the metafile libraries fail to load, and the program
// goes on loading skins.
TEST(PictureDecoder, HostileSkinsAreFailedLoads) {
    // Instrumented builds report a crash their own way.
    const QStringList crash =
        PictureDecoder{}.memoryBytes
            ? QStringList{"Picture decoder ended by SIGSEGV"}
            : QStringList{"Picture decoder ended by SIGSEGV", "Picture decoder ended by SIGABRT",
                          "Picture decoder failed with exit status 1"};
    // Whichever of its time limits ends the decoder first.
    const QStringList tooLong = {"Picture takes too long to decode",
                                 "Picture decoder ended by SIGXCPU"};
    struct Case {
        const char* file;
        QStringList messages;
    } cases[] = {
        {"skin-crash.wmf", crash},
        {"skin-hang.wmf", tooLong},
        {"skin-slow.emf", tooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString message = failure([&] { loadPicture(fixtures + c.file); });
        EXPECT_TRUE(c.messages.contains(message)) << message.toStdString();
    }
    EXPECT_EQ(loadPicture(fixtures + "skin.wmf").size(), QSize(100, 260));
}

// Whatever the decoder does, the load ends within its limits with a picture only when
// the decoder ended well with a whole answer.
TEST(PictureDecoder, EndsADecoderThatRunsWildAndTrustsOnlyAWholeAnswer) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good"), error = dir.filePath("error");
    ASSERT_TRUE(writeFile(good, pictureAnswer(smallPicture())));
    ASSERT_TRUE(writeFile(error, errorAnswer("Metafile is not valid")));
    const QString tooLong = "Picture takes too long to decode";
    const QString invalid = "Picture decoder gave no valid answer";
    struct Case {
        const char* what;
        QString script; // the decoder; none: a program that is missing
        int wallMilliseconds;
        QString message; // "" when the small picture comes back
    } cases[] = {
        {"answers well", "cat " + good, 1000, ""},
        {"reports the file's fault", "cat " + error, 1000, "Metafile is not valid"},
        {"never ends", "exec sleep 30", 1000, tooLong},
        {"answers and lingers", "cat " + good + "; exec sleep 30", 1000, tooLong},
        // The CPU limit, or the answer's size, ends these long before the wall clock.
        {"spins", "while :; do :; done", 60000, "Picture decoder ended by SIGXCPU"},
        {"answers without end", "exec cat /dev/zero", 60000, invalid},
        {"crashes", "kill -SEGV $$", 1000, "Picture decoder ended by SIGSEGV"},
        {"answers and fails", "cat " + good + "; exit 3", 1000,
         "Picture decoder failed with exit status 3"},
        {"answers nothing", "exit 0", 1000, invalid},
        {"cannot be run", "", 1000, "Picture decoder failed with exit status 127"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureDecoder decoder = script(c.script);
        if (c.script.isEmpty()) decoder.program = dir.filePath("missing");
        decoder.wallMilliseconds = c.wallMilliseconds;
        decoder.cpuSeconds = 1;
        QImage image;
        const QString message =
            failure([&] { image = decodePictureApart("input", PictureType::Bitmap, decoder); });
        EXPECT_EQ(message, c.message);
        if (c.message.isEmpty()) {
            EXPECT_EQ(image, smallPicture());
        }
    }
}

// The decoder gets nothing of the program's open files and cannot change any file.
TEST(PictureDecoder, TheDecoderHoldsNoDescriptorsAndWritesNoFile) {
    QTemporaryDir dir;
    const QString answer = dir.filePath("answer"), old = dir.filePath("old");
    ASSERT_TRUE(writeFile(answer, pictureAnswer(smallPicture())));
    ASSERT_TRUE(writeFile(old, "before"));
    // As the program's own descriptors may be, inherited by every child it starts.
    const int held = ::open(qPrintable(old), O_RDONLY);
    ASSERT_GE(held, 3);
    const PictureDecoder decoder = script(
        QString("exec 2>&-; [ -e /proc/$$/fd/%1 ] && exit 9; echo more >> '%2'; echo new > '%3'; "
                "cat '%4'")
            .arg(held)
            .arg(old, dir.filePath("new"), answer));
    EXPECT_EQ(failure([&] { decodePictureApart("", PictureType::Wmf, decoder); }), "");
    ::close(held);
    QFile o(old);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    EXPECT_EQ(o.readAll(), "before");
    EXPECT_EQ(QFileInfo(dir.filePath("new")).size(), 0); // not even made where the kernel can
}

TEST(PictureDecoder, ADecoderBeyondItsMemoryFails) {
    PictureDecoder decoder;
    if (!decoder.memoryBytes) GTEST_SKIP() << "no memory limit in instrumented builds";
    QFile bitmap(fixtures + "skin-120x300.bmp");
    ASSERT_TRUE(bitmap.open(QIODevice::ReadOnly));
    const QByteArray data = bitmap.readAll();
    EXPECT_EQ(decodePictureApart(data, PictureType::Bitmap, decoder).size(), QSize(120, 300));
    decoder.memoryBytes = 16 << 20;
    EXPECT_NE(failure([&] { decodePictureApart(data, PictureType::Bitmap, decoder); }), "");
}

TEST(PictureDecoder, ReadsOnlyWholeWellFormedAnswers) {
    const QByteArray good = pictureAnswer(smallPicture());
    const QByteArray error = errorAnswer("Bitmap image is not valid");
    const QByteArray header = good.left(13);
    struct Case {
        const char* what;
        QByteArray answer;
    } cases[] = {
        {"nothing", ""},
        {"the magic alone", "ORVP"},
        {"another magic", "ORVQ" + good.mid(4)},
        {"another kind", QByteArray(good).replace(4, 1, "X")},
        {"a cut header", good.left(11)},
        {"no width", withNumber(good, 5, 0)},
        {"no height", withNumber(good, 9, 0)},
        {"too wide", withNumber(header, 5, 8193) + QByteArray(8193 * 2 * 4, 0)},
        {"too many pixels",
         withNumber(withNumber(header, 5, 4097), 9, 4096) + QByteArray(4097 * 4096 * 4, 0)},
        {"a huge width", withNumber(good, 5, 0xFFFFFFFF)},
        {"a row short", good.chopped(1)},
        {"a byte more", good + '\0'},
        {"two answers", good + good},
        {"an error cut short", error.chopped(1)},
        {"an error too long", withNumber(error, 5, 5000) + QByteArray(5000 - 25, 'x')},
        {"an error and more", error + 'x'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(failure([&] { readAnswer(c.answer); }), "Picture decoder gave no valid answer");
    }
    EXPECT_EQ(readAnswer(good), smallPicture());
    EXPECT_EQ(failure([&] { readAnswer(error); }), "Bitmap image is not valid");
}

} // namespace orv
