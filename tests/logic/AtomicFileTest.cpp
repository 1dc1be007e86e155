#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

int currentUmask() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return int(mask);
}

} // namespace

// A new file gets the asked permissions less the umask, an existing one keeps its own, and
// a link stays a link while the file it names is replaced.
TEST(AtomicFile, ReplacesTheFileKeepingItsModeAndLinks) {
    QTemporaryDir dir;
    const QString file = dir.filePath("settings"), link = dir.filePath("link");
    struct Case {
        const char* name;
        int existingMode; // -1: no file yet
        int newFileMode;
        int expectedMode;
    } cases[] = {
        {"new, for everyone", -1, 0666, 0666 & ~currentUmask()},
        {"new, the user's own", -1, 0600, 0600 & ~currentUmask()},
        {"existing", 0640, 0600, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        if (c.existingMode >= 0) {
            ASSERT_TRUE(platform::AtomicFile::save(file, "old", 0600));
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode_t(c.existingMode)), 0);
        }
        ASSERT_TRUE(platform::AtomicFile::save(file, "new", c.newFileMode));
        EXPECT_EQ(read(file), "new");
        EXPECT_EQ(modeOf(file), c.expectedMode);
    }
    ASSERT_TRUE(QFile::link(file, link));
    ASSERT_TRUE(platform::AtomicFile::save(link, "through the link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read(file), "through the link");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({"link", "settings"}));
}

// A file that is not committed leaves the target as it was and nothing beside it.
TEST(AtomicFile, AnUncommittedFileChangesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bmp");
    ASSERT_TRUE(platform::AtomicFile::save(path, "old"));
    {
        platform::AtomicFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write("half a picture"), 14);
    }
    EXPECT_EQ(read(path), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.bmp"}));
}
