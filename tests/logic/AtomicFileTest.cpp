#include "settings/AtomicFile.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {

namespace {

int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Gives `path` (not a link it may be) a time before this run.
void makeOld(const QString& path) {
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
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
            ASSERT_TRUE(AtomicFile::save(file, "old", 0600));
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode_t(c.existingMode)), 0);
        }
        ASSERT_TRUE(AtomicFile::save(file, "new", c.newFileMode));
        EXPECT_EQ(readFile(file), "new");
        EXPECT_EQ(modeOf(file), c.expectedMode);
    }
    ASSERT_TRUE(QFile::link(file, link));
    ASSERT_TRUE(AtomicFile::save(link, "through the link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(file), "through the link");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({"link", "settings"}));
}

// In a sticky folder that all may write (the temporary folder), another user's link to the
// user's file is not followed, whatever the kernel is set to; the user's own links are.
TEST(AtomicFile, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link of another user's";
    QTemporaryDir home, shared;
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QString target = home.filePath("bashrc");
    ASSERT_TRUE(writeFile(target, "the user's own"));
    const uid_t nobody = 65534;
    struct Case {
        const char* name;
        uid_t linkOwner;
        bool followed;
    } cases[] = {
        {"another user's", nobody, false},
        {"the user's own", ::geteuid(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString link = shared.filePath(c.name);
        ASSERT_TRUE(QFile::link(target, link));
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), c.linkOwner, gid_t(-1)), 0);
        AtomicFile file(link);
        EXPECT_EQ(file.open(QIODevice::WriteOnly), c.followed) << file.errorString().toStdString();
        if (c.followed) {
            file.write("through the link");
            EXPECT_TRUE(file.commit());
            EXPECT_EQ(readFile(target), "through the link");
        } else {
            EXPECT_EQ(file.errorString(), "it is a link that another user made in a shared folder");
            EXPECT_EQ(readFile(target), "the user's own");
        }
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

// A file that is not committed leaves the target as it was and nothing beside it.
TEST(AtomicFile, AnUncommittedFileChangesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bmp");
    ASSERT_TRUE(AtomicFile::save(path, "old"));
    {
        AtomicFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write("half a picture"), 14);
    }
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.bmp"}));
}

// A save cut short (killed between writing and renaming) leaves its temporary file; the next
// save of the same file removes it, and only it: not a save's under way (locked), not one
// of this run, not another file's, not the user's own files, links or folders.
TEST(AtomicFile, ASaveRemovesTheTemporaryFilesOfSavesCutShort) {
    QTemporaryDir dir;
    const QString target = dir.filePath("orv.reg");
    ASSERT_TRUE(writeFile(target, "old"));
    const auto oldFile = [](const QString& p) {
        ASSERT_TRUE(writeFile(p, "left over"));
        makeOld(p);
    };
    const auto newFile = [](const QString& p) { ASSERT_TRUE(writeFile(p, "left over")); };
    const auto oldLink = [&](const QString& p) {
        oldFile(dir.filePath("linked"));
        QFile::link(dir.filePath("linked"), p);
        makeOld(p);
    };
    const auto oldFolder = [](const QString& p) {
        QDir().mkpath(p);
        makeOld(p);
    };
    // Another user's: only root can make one; anyone else makes their own, which goes.
    const auto othersFile = [&](const QString& p) {
        oldFile(p);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(QFile::encodeName(p).constData(), 4321, 4321), 0);
        }
    };
    // clang-format off
    const struct {
        const char* name;
        std::function<void(const QString&)> make;
        bool removed;
    } cases[] = {
        {"orv.reg.orv-aB3dE9", oldFile, true},
        {"orv.reg.orv-n3w000", newFile, false},
        {"orv.reg.orv-L0cked", oldFile, false},
        {"orv.ini.orv-aB3dE9", oldFile, false},
        {"orv.reg.backup", oldFile, false},
        {"orv.reg.orv-abcde", oldFile, false},
        {"orv.reg.orv-abcdefg", oldFile, false},
        {"orv.reg.orv-a.b-c_", oldFile, false},
        {"orv.reg.orv-L1nk00", oldLink, false},
        {"orv.reg.orv-F0lder", oldFolder, false},
        {"orv.reg.orv-0thers", othersFile, ::geteuid() != 0},
    };
    // clang-format on
    QStringList expected = entries(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(dir.filePath(c.name));
        if (!c.removed) expected << c.name;
    }
    // A save under way holds its file locked.
    const int writer = ::open(QFile::encodeName(dir.filePath("orv.reg.orv-L0cked")).constData(),
                              O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    expected << "linked";
    expected.sort();

    ASSERT_TRUE(AtomicFile::save(target, "new"));
    EXPECT_EQ(entries(dir.path()), expected);
    EXPECT_EQ(readFile(target), "new");
    ::close(writer);
}

// The temporary file of a save under way is locked from the start: another save of the
// same file, even one that sees it as old, leaves it.
TEST(AtomicFile, ASaveUnderWayKeepsItsTemporaryFile) {
    QTemporaryDir dir;
    const QString target = dir.filePath("a.bmp");
    AtomicFile first(target);
    ASSERT_TRUE(first.open(QIODevice::WriteOnly));
    const QStringList temporary = QDir(dir.path()).entryList({"a.bmp.orv-*"}, QDir::Files);
    ASSERT_EQ(temporary.size(), 1);
    makeOld(dir.filePath(temporary.first()));
    ASSERT_TRUE(AtomicFile::save(target, "second"));
    EXPECT_EQ(first.write("first"), 5);
    EXPECT_TRUE(first.commit());
    EXPECT_EQ(readFile(target), "first");
    EXPECT_EQ(entries(dir.path()), QStringList{"a.bmp"});
}

} // namespace orv
