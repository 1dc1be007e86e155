#include "app/Settings.h"
#include "settings/IniFile.h"
#include "settings/Registry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv {

namespace {

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Dotfile managers link the settings files: the store and the print settings are written
// through the link to the file it names, renamed into place in that file's folder, and the
// link stays. The store's lock stays beside the link.
TEST(SettingsFiles, AreWrittenThroughLinksInTheirTargetsFolder) {
    const struct Writer {
        const char* name;
        QByteArray old;                            // the target's text where it exists
        std::function<void(const QString&)> write; // through the link's path
        std::function<bool(const QString&)> wrote; // read back from the target
        QStringList besideTheLink;                 // what the link's folder holds afterwards
    } writers[] = {
        {"orv.reg",
         storeText("\"CropLeft\"=dword:00000001\n"),
         [](const QString& path) {
             Registry reg(path);
             reg.rootKey = RegistryRoot::LocalMachine;
             ASSERT_TRUE(reg.openKey(settingsKey, true));
             reg.writeInteger("CropLeft", 7);
         },
         [](const QString& path) {
             Registry reg(path);
             reg.rootKey = RegistryRoot::LocalMachine;
             return reg.openKey(settingsKey, false) && reg.readInteger("CropLeft") == 7;
         },
         {"orv.reg", "orv.reg.lock"}},
        {"orv.ini",
         "[Print]\nInches=0\n",
         [](const QString& path) { IniFile(path).writeString("Print", "Inches", "1"); },
         [](const QString& path) { return IniFile(path).readString("Print", "Inches", "") == "1"; },
         {"orv.ini"}},
    };
    const struct Link {
        const char* name;
        QString linkTo;  // from the link's folder "config", to "dotfiles"
        QString through; // a second link on the way, in "dotfiles"; "" when none
        bool targetExists;
    } links[] = {
        {"absolute", "$DIR/dotfiles/$NAME", "", true},
        {"relative", "../dotfiles/$NAME", "", true},
        {"through a second link", "../dotfiles/link", "$NAME", true},
        {"to a file not there yet", "../dotfiles/$NAME", "", false},
    };
    for (const Writer& w : writers)
        for (const Link& l : links) {
            SCOPED_TRACE(testing::Message() << w.name << ", " << l.name);
            QTemporaryDir dir;
            const QString config = dir.filePath("config"), dotfiles = dir.filePath("dotfiles");
            ASSERT_TRUE(QDir().mkpath(config) && QDir().mkpath(dotfiles));
            const auto expand = [&](QString s) {
                return s.replace("$DIR", dir.path()).replace("$NAME", w.name);
            };
            const QString link = config + '/' + w.name, target = dotfiles + '/' + w.name;
            if (l.targetExists) {
                ASSERT_TRUE(writeFile(target, w.old));
            }
            if (!l.through.isEmpty()) {
                ASSERT_TRUE(QFile::link(expand(l.through), dotfiles + "/link"));
            }
            ASSERT_TRUE(QFile::link(expand(l.linkTo), link));
            const QStringList inDotfiles = entries(dotfiles);

            FolderWatch atLink(config), atTarget(dotfiles);
            w.write(link);
            EXPECT_TRUE(w.wrote(target));
            EXPECT_TRUE(QFileInfo(link).isSymLink());
            EXPECT_EQ(entries(config), w.besideTheLink);
            QStringList expected = inDotfiles + QStringList{w.name};
            expected.removeDuplicates();
            expected.sort();
            EXPECT_EQ(entries(dotfiles), expected);
            const auto linkEvents = atLink.take(), targetEvents = atTarget.take();
            EXPECT_EQ(linkEvents.movedIn, QStringList());
            EXPECT_EQ(targetEvents.movedIn, QStringList{w.name});
        }
}

namespace {

Settings sample(int n) {
    Settings s;
    s.frame = {n, n, n, n};
    const bool on = n % 2;
    s.remote = {n, n, on, on, on, on, QString("/skins/%1.bmp").arg(n)};
    return s;
}

// Whether the stored values of `owner` are all those of one of `candidates`.
bool storedFromOneOf(const std::vector<Settings>& candidates, Owner owner) {
    const Settings stored = loadSettings(QRect(0, 0, 1024, 768));
    for (const Settings& c : candidates) {
        const FrameSettings &a = stored.frame, &b = c.frame;
        const RemoteSettings &r = stored.remote, &q = c.remote;
        if (owner == Owner::Frame
                ? a.cropLeft == b.cropLeft && a.cropTop == b.cropTop &&
                      a.cropWidth == b.cropWidth && a.cropHeight == b.cropHeight
                : r.left == q.left && r.top == q.top && r.showRulers == q.showRulers &&
                      r.updateRulers == q.updateRulers && r.hideRemote == q.hideRemote &&
                      r.showHint == q.showHint && r.skin == q.skin)
            return true;
    }
    return false;
}

} // namespace

// Each window's values go to the disk in one rewrite, not one per value.
TEST(SettingsFiles, EachWindowIsStoredInOneRewrite) {
    TempConfigHome home;
    home.writeStore(storeText("\"Other\"=dword:00000001\n"));
    FolderWatch watch(home.path() + "/Quenmark");
    const Settings settings = sample(5);
    for (Owner owner : {Owner::Frame, Owner::Remote}) {
        storeSettings(settings, owner);
        EXPECT_EQ(watch.take().movedIn, QStringList{"orv.reg"});
        EXPECT_TRUE(storedFromOneOf({settings}, owner));
    }
    EXPECT_EQ(storedInteger(home.path(), "Other"), 1);
}

// Two copies of the program that end at the same moment: whichever stores a window's values
// last stores all of them, never some of each.
TEST(SettingsFiles, TwoCopiesEndingTogetherNeverMixAWindowsValues) {
    TempConfigHome home;
    home.writeStore(storeText(""));
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        const std::vector<Settings> copies = {sample(2 * round), sample(2 * round + 1)};
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        pid_t children[2];
        for (int copy = 0; copy < 2; ++copy) {
            children[copy] = ::fork();
            ASSERT_GE(children[copy], 0);
            if (children[copy] == 0) {
                ::close(start[1]);
                char go;
                [[maybe_unused]] ssize_t n = ::read(start[0], &go, 1); // until both are ready
                try {
                    storeSettings(copies[copy], Owner::Frame); // as the program ends
                    storeSettings(copies[copy], Owner::Remote);
                } catch (...) {
                    ::_exit(1);
                }
                ::_exit(0);
            }
        }
        ::close(start[0]);
        ::close(start[1]); // both go
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_TRUE(storedFromOneOf(copies, Owner::Frame));
        EXPECT_TRUE(storedFromOneOf(copies, Owner::Remote));
        if (HasFailure()) break;
    }
}

} // namespace orv
