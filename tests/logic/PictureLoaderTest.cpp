/*
 * Checks that picture files are loaded by their extension, or refused with an exact message. The
 * tests derive their input from a few small fixtures, by overwriting size fields, cutting the data
 * short or appending to it, so that each case differs from a good file in one respect. Most go
 * through loadPicture with a file in a temporary directory; those about the widest bitmap and the
 * metafiles' scale hand bytes and a type straight to decodePicture.
 */
#include "pictures/PictureLoader.h"
#include "core/Exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace orv {

namespace {

// The folder is compiled in, so the tests do not depend on the working directory. A fixture that
// cannot be opened yields no bytes.
QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(ORV_SOURCE_DIR "/tests/fixtures/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Little-endian words written over a file's bytes.
QByteArray patched(QByteArray data, qsizetype at, std::initializer_list<qint32> words) {
    // The array came by value and data() detaches it from any shared copy, so the caller's fixture
    // keeps its bytes. The words replace what is there and the size stays the same, so they must
    // fit within the data from the given position on.
    for (qint32 w : words) {
        qToLittleEndian(w, data.data() + at);
        at += 4;
    }
    return data;
}

// JPEG stores its numbers with the high byte first, unlike the other formats patched here.
QByteArray bigEndian16(QByteArray data, qsizetype at, std::initializer_list<quint16> words) {
    for (quint16 w : words) {
        qToBigEndian(w, data.data() + at);
        at += 2;
    }
    return data;
}

// A placeable WMF header claims its bounding box; its checksum is kept right.
QByteArray wmfWithBox(qint16 right, qint16 bottom, quint16 unitsPerInch) {
    // Only the right and bottom edges are replaced; left and top stay as in the fixture. A box of
    // 100 units at 48 units per inch is 100 * 96 / 48 = 200 pixels wide.
    QByteArray data = fixture("skin.wmf");
    qToLittleEndian<qint16>(right, data.data() + 10);
    qToLittleEndian<qint16>(bottom, data.data() + 12);
    qToLittleEndian<quint16>(unitsPerInch, data.data() + 14);
    quint16 sum = 0;
    // The checksum is the XOR of the ten 16-bit words before it, bytes 0 to 19, and so has to be
    // computed after the three fields are set. With a stale sum a case could be refused for the
    // checksum and not for its size.
    for (int i = 0; i < 10; ++i)
        sum ^= qFromLittleEndian<quint16>(data.data() + 2 * i);
    qToLittleEndian<quint16>(sum, data.data() + 20);
    return data;
}

// A 24-bit bitmap header of the given size with no pixels after it.
QByteArray bitmapHeader(qint32 width, qint32 height) {
    // The file header takes 14 bytes and the info header 40, which makes 54. Width is at 18 and
    // height at 22, so the two words cover both.
    return patched(fixture("skin-120x300.bmp").left(54), 18, {width, height});
}

class PictureLoader : public testing::Test {
protected:
    // The file is closed when f goes out of scope, so its bytes are on disk before the caller
    // opens the returned path.
    QString write(const QString& name, const QByteArray& data) {
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return f.fileName();
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PictureLoader, ReadsEachTypeByItsExtensionInAnyCase) {
    const QColor red(200, 40, 40), blue(40, 40, 200), light(200, 200, 200), dark(50, 50, 50);
    // A default QColor is invalid and marks the cases that have no bitmap in the middle to
    // compare.
    const QColor green(0, 160, 0), none;
    struct Case {
        const char* fixture;
        const char* name;
        QSize size;
        QColor top, bottom, middle; // the middle is the metafiles' bitmap
    } cases[] = {
        {"skin-120x300.bmp", "skin.bmp", {120, 300}, red, blue, none},
        {"skin-120x300.bmp", "SKIN.BMP", {120, 300}, red, blue, none},
        {"skin.jpg", "skin.jpg", {100, 260}, light, dark, none},
        {"skin.jpg", "skin.jpeg", {100, 260}, light, dark, none},
        {"skin.jpg", "Skin.JPG", {100, 260}, light, dark, none},
        {"skin.ico", "skin.ico", {32, 32}, red, blue, none},
        {"skin.wmf", "skin.wmf", {100, 260}, red, blue, green},
        {"skin.wmf", "skin.WMF", {100, 260}, red, blue, green},
        {"skin.emf", "skin.emf", {100, 260}, red, blue, green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = loadPicture(write(c.name, fixture(c.fixture)));
        // Stops the test on a wrong size, since the pixel positions below are taken from the
        // expected one.
        ASSERT_EQ(image.size(), c.size);
        const int x = c.size.width() / 2;
        // Away from the seam, where JPEG blocks and metafile edges are exact.
        EXPECT_EQ(image.pixelColor(x, 4), c.top);
        EXPECT_EQ(image.pixelColor(x, c.size.height() - 5), c.bottom);
        // The opposite corners show that the picture fills its whole area, with no border or
        // missing last row or column.
        EXPECT_EQ(image.pixelColor(0, 0), c.top);
        EXPECT_EQ(image.pixelColor(c.size.width() - 1, c.size.height() - 1), c.bottom);
        if (c.middle.isValid()) {
            EXPECT_EQ(image.pixelColor(x, c.size.height() / 2), c.middle);
        }
    }
}

// The expected messages also fix the order of the checks. A 20000 x 20000 bitmap header has no
// pixels after it, yet must be reported as too large and not as truncated, so the size is judged
// before the data. The type comes from the last extension alone: a good JPEG named .bmp fails as a
// bitmap.
TEST_F(PictureLoader, RefusesWhatIsNotAPictureOfItsTypeWithAClearMessage) {
    const QByteArray text = "this is not a picture\n";
    const QByteArray jpeg = fixture("skin.jpg");
    const QString tooLarge = "Picture is too large (20000 x 20000 pixels)";
    const QString metafile = "Metafile is not valid";
    // The start of the JPEG's frame header. After the marker come a two-byte length and one byte
    // of precision, so height and width follow at sof + 5.
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    ASSERT_GT(sof, 0);
    // The metafiles' 2 x 2 bitmap: its header's size, width and height.
    const QByteArray dibHeader = QByteArray::fromHex("280000000200000002000000");
    const QByteArray wmf = fixture("skin.wmf"), emf = fixture("skin.emf");
    // A missing header gives -1, and the asserts below stop the test before that is used as an
    // offset.
    const qsizetype wmfDib = wmf.indexOf(dibHeader), emfDib = emf.indexOf(dibHeader);
    ASSERT_GT(wmfDib, 0);
    ASSERT_GT(emfDib, 0);
    // clang-format off
    struct Case {
        const char* what;
        QString name;
        QByteArray data; // written as the file unless the name is empty
        QString message;
    } cases[] = {
        {"no extension", "skin", fixture("skin-120x300.bmp"), "Unknown picture file extension (.)"},
        {"a text file", "notes.txt", text, "Unknown picture file extension (.txt)"},
        {"the last extension counts", "skin.bmp.gz", fixture("skin-120x300.bmp"), "Unknown picture file extension (.gz)"},
        {"text as a bitmap", "text.bmp", text, "Bitmap image is not valid"},
        {"text as a JPEG", "text.jpg", text, "JPEG image is not valid"},
        {"text as an icon", "text.ico", text, "Icon image is not valid"},
        {"text as a WMF", "text.wmf", text, metafile},
        {"text as an EMF", "text.emf", text, metafile},
        {"an empty bitmap", "empty.bmp", "", "Bitmap image is not valid"},
        {"a JPEG named bitmap", "jpeg.bmp", jpeg, "Bitmap image is not valid"},
        {"a bitmap named JPEG", "bitmap.jpg", fixture("skin-120x300.bmp"), "JPEG image is not valid"},
        {"a bitmap named icon", "bitmap.ico", fixture("skin-120x300.bmp"), "Icon image is not valid"},
        {"an EMF named WMF", "emf.wmf", fixture("skin.emf"), metafile},
        {"a WMF named EMF", "wmf.emf", fixture("skin.wmf"), metafile},
        {"a truncated bitmap", "cut.bmp", fixture("skin-120x300.bmp").left(50000), "Bitmap image is truncated"},
        {"a bitmap header only", "header.bmp", bitmapHeader(100, 260), "Bitmap image is truncated"},
        {"a JPEG cut in its scan", "cut.jpg", jpeg.left(jpeg.size() - 100), "JPEG image is truncated"},
        {"a JPEG cut in its tables", "cut.jpeg", jpeg.left(300), "JPEG image is not valid"},
        {"a truncated icon", "cut.ico", fixture("skin.ico").left(2000), "Icon image is not valid"},
        {"a truncated WMF", "cut.wmf", fixture("skin.wmf").left(100), "Metafile is truncated"},
        {"a truncated EMF", "cut.emf", fixture("skin.emf").left(150), "Metafile is truncated"},
        {"an EMF whose record overruns it", "long.emf", patched(fixture("skin.emf"), 92, {4000}), "Metafile is truncated"},
        {"an oversized WMF", "big.wmf", fixture("skin.wmf") + QByteArray(4 << 20, 0), "Metafile is too large"},
        {"a WMF bitmap longer than its record", "long.wmf", patched(wmf, wmfDib + 8, {200}), "Metafile is truncated"},
        {"a huge WMF bitmap", "huge2.wmf", patched(wmf, wmfDib + 4, {20000, 20000}), tooLarge},
        {"an EMF bitmap longer than its record", "long2.emf", patched(emf, emfDib + 8, {200}), metafile},
        {"a huge EMF bitmap", "huge2.emf", patched(emf, emfDib + 4, {20000, 20000}), metafile},
        {"a huge bitmap", "huge.bmp", bitmapHeader(20000, 20000), tooLarge},
        {"a huge upside-down bitmap", "huge2.bmp", bitmapHeader(20000, -20000), tooLarge},
        {"a bitmap one pixel too wide", "wide.bmp", bitmapHeader(8193, 1), "Picture is too large (8193 x 1 pixels)"},
        {"a bitmap of too many pixels", "many.bmp", bitmapHeader(4097, 4096), "Picture is too large (4097 x 4096 pixels)"},
        {"a huge JPEG", "huge.jpg", bigEndian16(jpeg, sof + 5, {20000, 20000}), tooLarge},
        {"a huge WMF", "huge.wmf", wmfWithBox(20000, 20000, 96), tooLarge},
        {"a huge EMF", "huge.emf", patched(fixture("skin.emf"), 32, {20000 * 2540 / 96 + 1, 20000 * 2540 / 96 + 1}), tooLarge},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ADD_FAILURE records the failure without leaving the test, so the remaining cases still
        // run. Only Exception is caught here; anything else thrown ends the test as failed.
        try {
            loadPicture(write(c.name, c.data));
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message, c.message);
        }
    }
}

TEST_F(PictureLoader, RefusesFilesItCannotOpenOrThatAreNoFiles) {
    // The folder carries a known extension, so it is refused for being a folder and not for its
    // name.
    QDir(m_dir.path()).mkdir("folder.bmp");
    // clang-format off
    struct Case {
        QString file;
        QString message;
    } cases[] = {
        {m_dir.filePath("missing.bmp"), QString("Cannot open file \"%1\". No such file or directory").arg(m_dir.filePath("missing.bmp"))},
        {m_dir.filePath("folder.bmp"), QString("Cannot open file \"%1\". Not a regular file").arg(m_dir.filePath("folder.bmp"))},
    };
    // clang-format on
    for (const Case& c : cases) {
        try {
            loadPicture(c.file);
            ADD_FAILURE() << "no error for " << c.file.toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.message, c.message);
        }
    }
    // A device never ends: it is refused before it is read.
    ASSERT_TRUE(QFile::link("/dev/zero", m_dir.filePath("zero.bmp")));
    EXPECT_THROW(loadPicture(m_dir.filePath("zero.bmp")), Exception);
}

// The limit is inclusive: 8192 pixels pass here, while 8193 are refused above.
TEST_F(PictureLoader, AcceptsTheWidestPicture) {
    QByteArray wide = bitmapHeader(8192, 1);
    // Bitmap rows are padded to a multiple of 4 bytes; 8192 * 3 = 24576 already is one, so no
    // padding is needed. Each byte 0x7f gives the grey 127.
    wide.append(QByteArray(8192 * 3, '\x7f'));
    const QImage image = decodePicture(wide, PictureType::Bitmap);
    EXPECT_EQ(image.size(), QSize(8192, 1));
    EXPECT_EQ(image.pixelColor(8191, 0), QColor(127, 127, 127));
}

// A metafile's size is its own, in inches or millimetres, at 96 pixels an inch.
TEST_F(PictureLoader, MetafilesTakeTheirSizeAt96PixelsPerInch) {
    const QImage wmf = decodePicture(wmfWithBox(100, 260, 48), PictureType::Wmf);
    EXPECT_EQ(wmf.size(), QSize(200, 520));
    const QImage emf =
        decodePicture(patched(fixture("skin.emf"), 32, {5292, 13758}), PictureType::Emf);
    EXPECT_EQ(emf.size(), QSize(200, 520));
    // Both pictures are twice the fixture's 100 x 260, so red near the top and blue near the
    // bottom show that the drawing was scaled along with the size.
    for (const QImage& image : {wmf, emf}) {
        EXPECT_EQ(image.pixelColor(100, 10), QColor(200, 40, 40));
        EXPECT_EQ(image.pixelColor(100, 510), QColor(40, 40, 200));
    }
}

} // namespace orv
