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
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the kernel reports of a folder while this lives: the names made in it and the names
// renamed into it.
class FolderWatch {
public:
    explicit FolderWatch(const QString& folder) : Fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(Fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~FolderWatch() { ::close(Fd); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    struct Events {
        QStringList Created, MovedIn;
    };
    // The events since the last call.
    Events take() {
        Events events;
        alignas(inotify_event) char buffer[65536];
        for (ssize_t n; (n = ::read(Fd, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                const QString name = e->len ? QFile::decodeName(e->name) : QString();
                (e->mask & IN_CREATE ? events.Created : events.MovedIn) << name;
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        return events;
    }

private:
    int Fd;
};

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
         StoreText("\"CropLeft\"=dword:00000001\n"),
         [](const QString& path) {
             TRegistry reg(path);
             reg.RootKey = HKEY_LOCAL_MACHINE;
             ASSERT_TRUE(reg.OpenKey(SettingsKey, true));
             reg.WriteInteger("CropLeft", 7);
         },
         [](const QString& path) {
             TRegistry reg(path);
             reg.RootKey = HKEY_LOCAL_MACHINE;
             return reg.OpenKey(SettingsKey, false) && reg.ReadInteger("CropLeft") == 7;
         },
         {"orv.reg", "orv.reg.lock"}},
        {"orv.ini",
         "[Print]\nInches=0\n",
         [](const QString& path) { TIniFile(path).WriteString("Print", "Inches", "1"); },
         [](const QString& path) {
             return TIniFile(path).ReadString("Print", "Inches", "") == "1";
         },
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
                ASSERT_TRUE(WriteFile(target, w.old));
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
            EXPECT_EQ(linkEvents.MovedIn, QStringList());
            EXPECT_EQ(targetEvents.MovedIn, QStringList{w.name});
        }
}

namespace {

Settings sample(int n) {
    Settings s;
    s.Frame = {n, n, n, n};
    const bool on = n % 2;
    s.Remote = {n, n, on, on, on, on, QString("/skins/%1.bmp").arg(n)};
    return s;
}

// Whether the stored values of `owner` are all those of one of `candidates`.
bool storedFromOneOf(const std::vector<Settings>& candidates, Owner owner) {
    const Settings stored = LoadSettings(QRect(0, 0, 1024, 768));
    for (const Settings& c : candidates) {
        const FrameSettings &a = stored.Frame, &b = c.Frame;
        const RemoteSettings &r = stored.Remote, &q = c.Remote;
        if (owner == Owner::Frame
                ? a.CropLeft == b.CropLeft && a.CropTop == b.CropTop &&
                      a.CropWidth == b.CropWidth && a.CropHeight == b.CropHeight
                : r.Left == q.Left && r.Top == q.Top && r.ShowRulers == q.ShowRulers &&
                      r.UpdateRulers == q.UpdateRulers && r.HideRemote == q.HideRemote &&
                      r.ShowHint == q.ShowHint && r.Skin == q.Skin)
            return true;
    }
    return false;
}

} // namespace

// Each window's values go to the disk in one rewrite, not one per value.
TEST(SettingsFiles, EachWindowIsStoredInOneRewrite) {
    TempConfigHome home;
    home.writeStore(StoreText("\"Other\"=dword:00000001\n"));
    FolderWatch watch(home.path() + "/Quenmark");
    const Settings settings = sample(5);
    for (Owner owner : {Owner::Frame, Owner::Remote}) {
        StoreSettings(settings, owner);
        EXPECT_EQ(watch.take().MovedIn, QStringList{"orv.reg"});
        EXPECT_TRUE(storedFromOneOf({settings}, owner));
    }
    EXPECT_EQ(StoredInteger(home.path(), "Other"), 1);
}

// Two copies of the program that end at the same moment: whichever stores a window's values
// last stores all of them, never some of each.
TEST(SettingsFiles, TwoCopiesEndingTogetherNeverMixAWindowsValues) {
    TempConfigHome home;
    home.writeStore(StoreText(""));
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
                    StoreSettings(copies[copy], Owner::Frame); // as the program ends
                    StoreSettings(copies[copy], Owner::Remote);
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
