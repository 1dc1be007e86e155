/*
 * Drives Registry, which keeps registry-like values in a REGEDIT4 text file, against stores made
 * in a temporary folder. A test puts raw bytes in place with store(), reads or writes through
 * handles that name a root and a key, then checks the result through a new handle, by comparing
 * the file's bytes, or by parsing them with RegFile. The two byte texts `values` and `mixed` serve
 * many of the cases: the first for types and number forms, the second for what a write must leave
 * untouched. Later tests cover the lock file beside the store, updates that group several writes,
 * and two threads writing at once. The last one needs no store and checks the path derived from
 * the environment.
 */
#include "settings/Registry.h"
#include "core/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orv {

namespace {

const QString programKey = "SOFTWARE\\Quenmark\\Orvilo!";
// RegFile::value takes root and key as one path, while a handle gets them apart, hence the two
// constants. This one is built from programKey and so has to stay below it: constants of one file
// are initialized in the order they stand.
const QString fullKey = "HKEY_LOCAL_MACHINE\\" + programKey;

class RegistryTest : public ::testing::Test {
protected:
    // Declared before m_path, whose initializer calls m_dir.path(); members are set up in
    // declaration order. The folder is deleted with the fixture, and gtest makes a new fixture for
    // each test, so no store carries over from one test to the next.
    QTemporaryDir m_dir;
    QString m_path = m_dir.path() + "/Quenmark/orv.reg";

    // Replaces the whole file, as WriteOnly truncates. The file is closed on return, so a handle
    // opened next sees all the bytes. The ASSERT needs a void function and leaves only this
    // helper, not the test that called it.
    void store(const QByteArray& text, const QString& path = {}) const {
        QFile file(path.isEmpty() ? m_path : path);
        QDir().mkpath(QFileInfo(file).path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // A file that is missing or cannot be opened reads as empty, the same as a file with nothing
    // in it.
    QByteArray stored() const {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The message of what `write` throws; "" when it does not throw.
    static QString failure(const std::function<void()>& write) {
        // Other exception types pass through and fail the test in gtest.
        try {
            write();
        } catch (const Exception& e) {
            return e.message;
        }
        return {};
    }
    // A handle on the settings key of the stored file.
    std::unique_ptr<Registry> open(RegistryRoot root = RegistryRoot::LocalMachine,
                                   const QString& key = programKey) {
        auto reg = std::make_unique<Registry>(m_path);
        reg->rootKey = root;
        // With true the key opens even when the store does not hold it yet. EXPECT rather than
        // ASSERT, because ASSERT cannot be used in a function that returns a value; after a failed
        // open the caller still gets the handle.
        EXPECT_TRUE(reg->openKey(key, true));
        return reg;
    }
};

const QByteArray values = R"(REGEDIT4

[HKEY_LOCAL_MACHINE\SOFTWARE\Quenmark\Orvilo!]
"ShowRulers"=dword:00000002
"HideRemote"=dword:00000000
"Left"="100"
"Neg"=dword:fffffed4
"Short"=hex(4):2c,01
"Wrapped"=hex(4):2c,\
  01,00,\
  00
"Long"=hex(4):01,00,00,00,00
"Big"=hex(5):00,00,01,2c
"Bin"=hex:2c,01,00,00
"Skin"=str(2):"%HOME%/x.bmp"
"Raw"=hex(2):25,48,4f,4d,45,25,2f,78,00,79,00
"Empty"=hex(1):
"Quoted"="a \"b\" c:\\d ü"
"Broken"=dword:0000012g
"Twice"=dword:00000001
"twice"=dword:00000002
)";

// "Short" has two bytes and "Wrapped" four, and both give 300; the five bytes of "Long" are too
// many. "Bin" holds the same bytes as "Wrapped" but has the wrong type, and "Left" is text that is
// not converted. "Broken" ends in a character that is no hex digit. "Twice" and "twice" are one
// name, and the later line wins with 2.
TEST_F(RegistryTest, IntegersComeOnlyFromDwordsOfAtMostFourBytes) {
    store(values);
    const auto reg = open();
    const struct {
        const char* name;
        std::optional<int32_t> expected; // none: the read throws
    } cases[] = {
        {"ShowRulers", 2}, {"HideRemote", 0}, {"Neg", -300},  {"Short", 300},  {"Wrapped", 300},
        {"twice", 2},      {"Left", {}},      {"Long", {}},   {"Big", {}},     {"Bin", {}},
        {"Skin", {}},      {"Empty", {}},     {"Broken", {}}, {"Missing", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.expected) {
            EXPECT_EQ(reg->readInteger(c.name), *c.expected);
            // Any number but 0 counts as true, so "Neg" with -300 does too.
            EXPECT_EQ(reg->readBool(c.name), *c.expected != 0);
        } else {
            EXPECT_THROW(reg->readInteger(c.name), Exception);
            EXPECT_THROW(reg->readBool(c.name), Exception);
        }
    }
}

// An empty string is a value and a missing one throws, so a caller can tell them apart. "Raw" ends
// at its first zero byte, which leaves out the byte after it, and %HOME% comes back as written,
// with no variable put in.
TEST_F(RegistryTest, StringsComeFromSzAndExpandSzUnexpanded) {
    store(values);
    const auto reg = open();
    const struct {
        const char* name;
        std::optional<QString> expected;
    } cases[] = {
        {"Skin", "%HOME%/x.bmp"},      {"Raw", "%HOME%/x"}, {"Empty", ""}, {"Left", "100"},
        {"Quoted", "a \"b\" c:\\d ü"}, {"ShowRulers", {}},  {"Bin", {}},   {"Missing", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.expected)
            EXPECT_EQ(reg->readString(c.name), *c.expected);
        else
            EXPECT_THROW(reg->readString(c.name), Exception);
    }
}

TEST_F(RegistryTest, KeysAndNamesIgnoreCaseAndRootsStayApart) {
    // "Left" is the text "100" under one root and the number 7 under the other, so reading 7 shows
    // which section was used.
    store(values + "\n[HKEY_CURRENT_USER\\SOFTWARE\\Quenmark\\Orvilo!]\n\"Left\"=dword:00000007\n");
    EXPECT_EQ(open(RegistryRoot::LocalMachine, "software\\QUENMARK\\orvilo!")->readInteger("NEG"),
              -300);
    EXPECT_EQ(open(RegistryRoot::CurrentUser)->readInteger("Left"), 7);
    // "Neg" exists only under the other root: the read throws instead of falling back to it.
    EXPECT_THROW(open(RegistryRoot::CurrentUser)->readInteger("Neg"), Exception);

    // Without leave to create, opening an absent key returns false, and the handle then has no key
    // to read from.
    Registry reg(m_path);
    EXPECT_FALSE(reg.openKey("SOFTWARE\\Absent", false));
    EXPECT_THROW(reg.readInteger("Left"), Exception);
}

// Reads the setting as a caller would: take the text, compare it with "1", and treat a throw as
// off. "01" and "1 " show that the text is neither turned into a number nor trimmed; the dword
// throws because readString takes strings only.
TEST_F(RegistryTest, DragFullWindowsIsOnlyTheExactTextOne) {
    const struct {
        const char* line; // nullptr: no such value
        bool on;
    } cases[] = {
        {R"("DragFullWindows"="1")", true},
        {R"("DragFullWindows"="0")", false},
        {R"("DragFullWindows"="2")", false},
        {R"("DragFullWindows"="01")", false},
        {R"("DragFullWindows"="1 ")", false},
        {R"("DragFullWindows"="")", false},
        {R"("DragFullWindows"=dword:00000001)", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "absent");
        // The same value under the other root must not be seen.
        store(QByteArray(
                  "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Control Panel\\Desktop]\n"
                  "\"DragFullWindows\"=\"1\"\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n") +
              (c.line ? c.line : "") + "\n");
        const auto reg = open(RegistryRoot::CurrentUser, "Control Panel\\Desktop");
        bool on = false;
        try {
            const QString text = reg->readString("DragFullWindows");
            // Split at the quotes, the line "DragFullWindows"="1" has the fields: empty, name, =,
            // 1, empty. Fields 3 to -2 are then the text between the last pair, here 1. The dword
            // and absent cases throw on the line before and do not get here.
            EXPECT_EQ(text, QString::fromUtf8(c.line).section('"', 3, -2)); // exactly as stored
            on = text == "1";
        } catch (const Exception&) {
        }
        EXPECT_EQ(on, c.on);
    }
}

// Holds things a rewrite could easily lose: comments, a default value, a continued list, and a
// line that is no entry and not valid UTF-8. "Left" stands in both sections, so a write to the
// wrong one shows up.
const QByteArray mixed =
    "REGEDIT4\n\n; a comment\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quenmark\\Orvilo!]\n"
    "@=\"default\"\n\"ShowRulers\"=dword:00000002\n\"Left\"=\"100\"\n"
    "\"Icon\"=hex(2):25,48,4f,4d,\\\n  45,25,00\n# hash comment\n"
    "garbage \x01\xff line\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n"
    "\"Left\"=dword:00000005\n";

// Expects bare \n line ends; an existing \r\n would become \r\r\n.
QByteArray crlf(QByteArray text) {
    return text.replace("\n", "\r\n");
}

TEST_F(RegistryTest, AWriteChangesOnlyItsOwnLine) {
    // The inner lambda captures by copy because it runs later, in the loop, when writeInt's own
    // parameters are gone.
    const auto writeInt = [](const char* name, int value) {
        return [=](Registry& reg) { reg.writeInteger(name, value); };
    };
    // clang-format off
    const struct {
        const char* label;
        std::optional<QByteArray> before; // none: no file yet
        QString key;
        std::function<void(Registry&)> write;
        QByteArray oldText, newText; // the file after is the file before with this one change
    } cases[] = {
        {"dword 2 becomes 1", mixed, programKey, [](Registry& r) { r.writeBool("ShowRulers", true); }, "dword:00000002", "dword:00000001"},
        {"string becomes dword in place", mixed, programKey, writeInt("Left", -300), R"("Left"="100")", R"("Left"=dword:fffffed4)"},
        {"names ignore case", mixed, programKey, writeInt("LEFT", 1), R"("Left"="100")", R"("LEFT"=dword:00000001)"},
        {"continued hex replaced whole", mixed, programKey, [](Registry& r) { r.writeString("Icon", "x"); }, "hex(2):25,48,4f,4d,\\\n  45,25,00", "\"x\""},
        {"new value ends its section", mixed, programKey, writeInt("CropLeft", 7), "line\n", "line\n\"CropLeft\"=dword:00000007\n"},
        {"new section at the end", mixed, "SOFTWARE\\New", writeInt("CropTop", 1), "dword:00000005\n", "dword:00000005\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\New]\n" "\"CropTop\"=dword:00000001\n"},
        {"new file", std::nullopt, programKey, [](Registry& r) { r.writeString("Skin", R"(C:\a "b")"); }, "", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quenmark\\Orvilo!]\n" "\"Skin\"=\"C:\\\\a \\\"b\\\"\"\n"},
        // A text written back as it was read keeps the bytes stored, UTF-8 or not.
        {"text read back keeps its bytes", mixed + "\"Skin\"=\"/tmp/caf\xe9.bmp\"\n", "SOFTWARE\\Other", [](Registry& r) { r.writeString("Skin", r.readString("Skin")); }, "\"/tmp/caf\xe9.bmp\"", "\"/tmp/caf\xe9.bmp\""},
        {"changed text is UTF-8", mixed + "\"Skin\"=\"/tmp/caf\xe9.bmp\"\n", "SOFTWARE\\Other", [](Registry& r) { r.writeString("Skin", "/tmp/café.bmp"); }, "\"/tmp/caf\xe9.bmp\"", "\"/tmp/caf\xc3\xa9.bmp\""},
        {"read back from an expandable string: its bytes, as a string", mixed, programKey, [](Registry& r) { r.writeString("Icon", r.readString("Icon")); }, "hex(2):25,48,4f,4d,\\\n  45,25,00", "\"%HOME%\""},
        {"CRLF replaced", crlf(mixed), programKey, writeInt("Left", 1), R"("Left"="100")", R"("Left"=dword:00000001)"},
        {"CRLF inserted", crlf(mixed), programKey, writeInt("CropLeft", 7), "line\r\n", "line\r\n\"CropLeft\"=dword:00000007\r\n"},
        {"no final newline", mixed.chopped(1), "SOFTWARE\\Other", writeInt("Top", 2), "dword:00000005", "dword:00000005\n\"Top\"=dword:00000002\n"},
        {"hex list cut off at the end", mixed + "\"Cut\"=hex:01,\\", "SOFTWARE\\Other", writeInt("Top", 2), "hex:01,\\", "hex:01,\\\n\n\"Top\"=dword:00000002\n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears what the case before left; "new file" stores nothing and would otherwise start
        // from that.
        QFile::remove(m_path);
        if (c.before) store(*c.before);
        const QByteArray before = c.before.value_or("");
        // The first match counts, so oldText must occur first at the place meant to change. For
        // "new file" both texts are empty: the match is at 0 and the expected file is newText
        // alone.
        const qsizetype at = before.indexOf(c.oldText);
        ASSERT_GE(at, 0);
        QByteArray expected = before;
        expected.replace(at, c.oldText.size(), c.newText);

        const auto reg = open(RegistryRoot::LocalMachine, c.key);
        c.write(*reg);
        EXPECT_EQ(stored(), expected);
    }
    // The lock file stays after a write, so it belongs in the list.
    EXPECT_EQ(QDir(m_dir.path() + "/Quenmark").entryList(QDir::Files),
              QStringList({"orv.reg", "orv.reg.lock"})); // no temporary file left behind
}

TEST_F(RegistryTest, WrittenValuesReadBackWithTheirType) {
    const QStringList texts = {"", "ä/ö \"q\" \\", "two\nlines", "%HOME%"};
    store(values);
    {
        // This handle is gone before the reads below, which use a new one and so check what
        // reached the file.
        const auto reg = open();
        for (int32_t n : {-300, 0, INT32_MIN, INT32_MAX})
            reg->writeInteger(QString("I%1").arg(n), n);
        reg->writeBool("ShowRulers", true);
        reg->writeBool("HideRemote", false);
        for (int i = 0; i < texts.size(); ++i)
            reg->writeString(QString("S%1").arg(i), texts[i]);
        EXPECT_EQ(reg->readInteger("I-300"), -300); // the handle sees its own writes
    }
    const auto reg = open();
    for (int32_t n : {-300, 0, INT32_MIN, INT32_MAX})
        EXPECT_EQ(reg->readInteger(QString("I%1").arg(n)), n);
    EXPECT_EQ(reg->readInteger("ShowRulers"), 1);
    EXPECT_EQ(reg->readInteger("HideRemote"), 0);
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(reg->readString(QString("S%1").arg(i)), texts[i]);
        // Text stays text: a number read of it throws.
        EXPECT_THROW(reg->readInteger(QString("S%1").arg(i)), Exception);
    }
    // A line break cannot stand in a quoted text, but the value stays a string.
    EXPECT_EQ(RegFile::parse(stored()).value(fullKey, "S2")->type, uint32_t(RegType::Sz));
}

// In the first case a parent in the path is a regular file, so the folder for the store cannot be
// made. In the last, the added semicolons form one long comment line after valid entries, which
// leaves the size as the only thing wrong.
TEST_F(RegistryTest, AStoreThatCannotBeUsedFailsEveryReadAndWrite) {
    // clang-format off
    const struct {
        const char* label;
        QString path;
        std::function<void(const QString&)> make;
    } cases[] = {
        {"folder under a regular file", m_dir.path() + "/file/sub/orv.reg", [&](const QString&) { QFile file(m_dir.path() + "/file"); ASSERT_TRUE(file.open(QIODevice::WriteOnly)); }},
        {"store is a folder", m_dir.path() + "/dir/orv.reg", [](const QString& p) { QDir().mkpath(p); }},
        {"store above 16 MiB", m_dir.path() + "/big/orv.reg", [&](const QString& p) { store(values + QByteArray(16 * 1024 * 1024, ';'), p); }},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.make(c.path);
        const QFileInfo before(c.path);
        Registry reg(c.path);
        reg.rootKey = RegistryRoot::LocalMachine;
        // An unusable store makes openKey return false, not throw, even when it may create the
        // key. The reads and the write after it are what throw.
        EXPECT_FALSE(reg.openKey(programKey, true));
        EXPECT_THROW(reg.readInteger("ShowRulers"), Exception);
        EXPECT_THROW(reg.readString("Skin"), Exception);
        // Caught by hand because EXPECT_THROW does not show the message, which must name the value
        // that was not written.
        try {
            reg.writeInteger("CropLeft", 1);
            ADD_FAILURE() << "the write did not raise";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message, "Failed to set data for 'CropLeft'");
        }
        const QFileInfo after(c.path);
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(after.lastModified(), before.lastModified());
    }
}

TEST_F(RegistryTest, OpeningStoresNothingAndAWriteFailsOnceTheStoreTurnsBad) {
    Registry reg(m_path);
    EXPECT_THROW(reg.writeInteger("Left", 1), Exception); // never opened
    ASSERT_TRUE(reg.openKey(programKey, true));
    EXPECT_FALSE(QFile::exists(m_path));
    // Puts a folder where the store file belongs, so the handle opened above can no longer save.
    QDir().mkpath(m_path);
    EXPECT_THROW(reg.writeInteger("Left", 1), Exception);
    EXPECT_TRUE(QFileInfo(m_path).isDir());
}

// The store's lock is a regular file of its own beside the store, made for its user alone.
// One held by someone else is waited for a moment; a link in its place is not followed (it
// would make a file wherever it points). Either way the write then goes ahead without the
// lock, in one atomic rewrite, and leaves what is in the lock's place as it was.
TEST_F(RegistryTest, ALockThatCannotBeTakenIsLeftAloneAndTheWriteGoesAheadWithoutIt) {
    const QString lock = m_path + ".lock", elsewhere = m_dir.filePath("elsewhere");
    // Descriptor of the lock held by the first case; -1 in the others, which have nothing to
    // close.
    int holder = -1;
    const struct {
        const char* label;
        std::function<void()> make;
    } cases[] = {
        {"held by another",
         [&] {
             holder =
                 ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
             // A shared lock is enough to keep an exclusive one out. flock ties locks to the open
             // file, not the process, so this test can play the other holder itself.
             ASSERT_EQ(::flock(holder, LOCK_SH), 0);
         }},
        {"a link to nothing yet", [&] { ASSERT_TRUE(QFile::link(elsewhere + "/new", lock)); }},
        {"a link to a file",
         [&] {
             QFile file(elsewhere + "/file");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(QFile::link(file.fileName(), lock));
         }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0); }},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(lock)); }},
    };
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        store(values);
        c.make();
        // Taken after make(), which may itself add a file there. QDir::System lists broken links
        // and special files too, so anything created through the link would show.
        const QStringList there = QDir(elsewhere).entryList(QDir::AllEntries | QDir::System);
        struct stat before {};
        // lstat looks at the link itself, where stat would follow it to its target or fail if
        // there is none.
        ASSERT_EQ(::lstat(QFile::encodeName(lock).constData(), &before), 0);
        open()->writeInteger("CropLeft", 1);
        EXPECT_EQ(open()->readInteger("CropLeft"), 1);
        EXPECT_EQ(open()->readString("Left"), "100"); // the other values kept
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::System), there);
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(lock).constData(), &after), 0);
        // The same inode and file type mean that the entry was not removed and made anew.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        // Closing the descriptor also gives up its flock.
        if (holder >= 0) ::close(holder);
        holder = -1;
        // remove() takes away files, links and the FIFO, rmdir() the folder; the call that does
        // not fit just returns false. The place must be empty for the next case, and for the loop
        // below, whose first pass expects the write to make the lock.
        QFile::remove(lock);
        QDir().rmdir(lock);
    }
    // A lock the write makes, and one an older version made open to all, are the user's.
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older lock" : "new lock");
        if (older) {
            // Widens the lock left by the first pass, to stand for one made earlier with other
            // permissions.
            ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0644), 0);
        }
        open()->writeInteger("CropLeft", 1);
        struct stat made {};
        ASSERT_EQ(::lstat(QFile::encodeName(lock).constData(), &made), 0);
        EXPECT_TRUE(S_ISREG(made.st_mode));
        // 077 covers the bits of group and others: 0600 leaves 0, while 0644 would leave 044.
        EXPECT_EQ(made.st_mode & 077, 0u);
    }
}

// An update takes the lock at its first write and saves its values in one rewrite at its
// end; a write that fails ends it, and the values before it are stored.
TEST_F(RegistryTest, AnUpdateIsOneRewriteThatKeepsTheWritesBeforeAFailure) {
    // Tries for an exclusive lock through an open file of its own, without waiting. A lock file
    // that cannot be opened counts as free. Closing the descriptor drops the lock again if the try
    // got it, so the check does not block later writes.
    const auto lockIsFree = [&] {
        const int fd =
            ::open(QFile::encodeName(m_path + ".lock").constData(), O_RDONLY | O_CLOEXEC);
        const bool free = fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) ::close(fd);
        return free;
    };
    store(values);
    auto reg = open();
    EXPECT_EQ(failure([&] {
                  reg->update([&] {
                      reg->writeInteger("A", 1);
                      EXPECT_FALSE(lockIsFree());
                      reg->writeString("B", "two");
                      EXPECT_EQ(stored(), values); // nothing saved yet
                      // The line break in the name makes this write throw, which leaves the lambda
                      // before "C" is written; "A" and "B" are saved all the same.
                      reg->writeInteger("Bad\nname", 3);
                      reg->writeInteger("C", 4);
                  });
              }),
              "Failed to set data for 'Bad\nname'");
    EXPECT_TRUE(lockIsFree());
    // A new handle, so that the values come from the file and not from what the old one remembers.
    reg = open();
    EXPECT_EQ(reg->readInteger("A"), 1);
    EXPECT_EQ(reg->readString("B"), "two");
    EXPECT_THROW(reg->readInteger("C"), Exception);

    // A rewrite that fails is the first value's failure: the one that would have failed alone.
    const QByteArray before = stored();
    EXPECT_EQ(failure([&] {
                  reg->update([&] {
                      reg->writeInteger("A", 5);
                      // The writes on both sides of this swap succeed, as saving waits for the end
                      // of the update. Only then does the rewrite fail, and the error names "A",
                      // the first value, not "C".
                      QFile::remove(m_path);
                      QDir().mkpath(m_path); // the store cannot be replaced any more
                      reg->writeInteger("C", 6);
                  });
              }),
              "Failed to set data for 'A'");
    EXPECT_TRUE(QFileInfo(m_path).isDir());
    EXPECT_TRUE(lockIsFree());
}

// Two threads write a value each through handles of their own, while this thread keeps reading the
// file without the lock. A writer that saved from an outdated copy would set the other's value
// back, for example from 8 to 7, and the reader looks for just that.
TEST_F(RegistryTest, ConcurrentWritersNeitherTearTheFileNorLoseValues) {
    constexpr int rounds = 200;
    std::atomic<int> finished = 0, failures = 0;
    const auto writer = [&](const QString& name) {
        Registry reg(m_path);
        reg.rootKey = RegistryRoot::LocalMachine;
        if (reg.openKey(programKey, true)) {
            for (int i = 1; i <= rounds; ++i) {
                try {
                    reg.writeInteger(name, i);
                } catch (const Exception&) {
                    ++failures;
                }
            }
        } else {
            ++failures;
        }
        // Reached on each path, also when the open fails, since the reading loop below runs until
        // both writers are counted.
        ++finished;
    };
    store("REGEDIT4\n");
    std::thread a(writer, "A"), b(writer, "B");
    // Every file a reader sees is whole, and a value once seen never goes back.
    int seen[2] = {0, 0}, bad = 0;
    QByteArray firstBad;
    while (finished < 2) {
        const QByteArray text = stored();
        const RegFile file = RegFile::parse(text);
        bool whole = text.startsWith("REGEDIT4\n") && text.endsWith("\n");
        for (int i = 0; i < 2; ++i) {
            const auto value = file.value(fullKey, i == 0 ? "A" : "B");
            // A value not written yet may be missing. Once seen it may not: n is then -1, below
            // seen[i], and the file counts as bad.
            if (!value && seen[i] == 0) continue;
            const bool readable =
                value && value->type == uint32_t(RegType::Dword) && value->data.size() == 4;
            const int n = readable ? qFromLittleEndian<int32_t>(value->data.constData()) : -1;
            whole = whole && n >= seen[i];
            // max() keeps the highest number seen, so one bad read does not lower the bar for
            // those after it.
            seen[i] = std::max(n, seen[i]);
        }
        if (!whole && bad++ == 0) firstBad = text;
    }
    // The writers count themselves finished just before they end; joining them makes sure both are
    // done before the totals are checked.
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(bad, 0) << "first bad file:\n" << firstBad.constData();
    const auto reg = open();
    EXPECT_EQ(reg->readInteger("A"), rounds);
    EXPECT_EQ(reg->readInteger("B"), rounds);
}

TEST(RegistryFilePathTest, FollowsXdgConfigHome) {
    // qgetenv gives an empty result for an unset variable as well as an empty one, so whether
    // XDG_CONFIG_HOME was set is kept separately, to restore it properly.
    const QByteArray home = qgetenv("HOME"), xdg = qgetenv("XDG_CONFIG_HOME");
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    // A fixed home makes the fallback path predictable. An empty, unset or relative
    // XDG_CONFIG_HOME all lead to .config below it; only the absolute path is used as given.
    qputenv("HOME", "/home/ann");
    const struct {
        const char* xdg; // nullptr: unset
        QString expected;
    } cases[] = {
        {"/tmp/cfg", "/tmp/cfg/Quenmark/orv.reg"},
        {"", "/home/ann/.config/Quenmark/orv.reg"},
        {nullptr, "/home/ann/.config/Quenmark/orv.reg"},
        {"relative/cfg", "/home/ann/.config/Quenmark/orv.reg"},
    };
    for (const auto& c : cases) {
        if (c.xdg)
            qputenv("XDG_CONFIG_HOME", c.xdg);
        else
            qunsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(registryFilePath(), c.expected) << (c.xdg ? c.xdg : "unset");
    }
    // The environment belongs to the whole process, so it is put back for tests that run later.
    // The checks above are EXPECTs, which do not return early and skip this.
    qputenv("HOME", home);
    if (hadXdg)
        qputenv("XDG_CONFIG_HOME", xdg);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

} // namespace

} // namespace orv
