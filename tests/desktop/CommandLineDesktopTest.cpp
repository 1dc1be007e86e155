#include "desktop/Screen.h"
#include "pictures/PictureDecoder.h" // ORV_ADDRESS_SANITIZER
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace orv {

namespace {

struct Result {
    // Stays -1 when the program crashed or did not finish in time, so it equals none of the codes
    // the tests expect.
    int exitCode = -1;
    QByteArray out, err;
};

// The real program's environment: its settings in `configHome`, on the test display.
QProcessEnvironment orvEnvironment(const QString& configHome, bool display = true) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", configHome);
    env.remove("QT_QPA_PLATFORM");
    if (display)
        env.insert("DISPLAY", testDisplay());
    else
        env.remove("DISPLAY");
    return env;
}

// The real program, run to its end with its settings in `configHome`; through `shell`, a
// script for sh that runs the program as "$0" "$@", where given.
Result orvCommand(const QStringList& args, const QString& configHome, bool display = true,
                  const QString& shell = {}) {
    QProcess p;
    p.setProcessEnvironment(orvEnvironment(configHome, display));
    if (shell.isEmpty())
        p.start(QStringLiteral(ORV_BINARY), args);
    else
        p.start("sh", QStringList{"-c", shell, QStringLiteral(ORV_BINARY)} + args);
    Result r;
    if (!p.waitForFinished(30000)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QImage rgb(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

// The frame's hole for the program's own stored or first-run place: inside its sizing
// border and band, 4 and 12 pixels at 96 dpi, 6 and 18 at 144.
struct Holes {
    QRect stored, firstRunOnTheRightMonitor;
};
Holes holesAtThisDpi() {
    const int ppi = screenPixelsPerInch();
    if (ppi == 144) return {{124, 74, 152, 102}, {580, 216, 264, 336}};
    EXPECT_EQ(ppi, 96);
    return {{116, 66, 168, 118}, {572, 208, 280, 352}};
}

// Two monitors on the test screen while it lives, the right one primary: xrandr's virtual
// monitors, which programs see as they see real ones.
class TwoMonitors {
public:
    TwoMonitors() {
        runCommand("xrandr", {"--setmonitor", "left", "400/100x300/75+0+0", "none"});
        runCommand("xrandr", {"--setmonitor", "*right", "624/150x768/190+400+0", "screen"});
    }
    ~TwoMonitors() {
        runCommand("xrandr", {"--delmonitor", "right"});
        runCommand("xrandr", {"--delmonitor", "left"});
    }
};

class CommandLineDesktop : public testing::Test {
protected:
    QString path(const char* name) const { return m_files.filePath(name); }
    RootPattern m_screen;
    QTemporaryDir m_home, m_files;
};

} // namespace

TEST_F(CommandLineDesktop, HelpVersionAndBadUsageNeedNoDisplay) {
    const Result help = orvCommand({"--help"}, m_home.path(), false);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: orv")) << help.out.toStdString();
    const Result version = orvCommand({"--version"}, m_home.path(), false);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "orv " ORV_VERSION "\n");

    for (const QStringList& args : {QStringList{"--bogus"},
                                    {"-style", "fusion"},
                                    {"-qwindowgeometry", "300x300+10+10", "-reverse"},
                                    {"capture", "--region", "1,2,3", "a.png"},
                                    {"capture", "a.png", "b.png"},
                                    {"capture", "--full-screen", "--region", "1,2,3,4", "a.png"},
                                    {"shot.png"}}) {
        const Result r = orvCommand(args, m_home.path(), false);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("orv: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith("\nTry 'orv --help'.\n")) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// Every format reads back as the screen under the region; PNG and BMP pixel for pixel.
TEST_F(CommandLineDesktop, CapturesARegionIntoEachFormat) {
    const QRect region(-20, 700, 333, 100); // partly left of the screen: that part is black
    QImage want = m_screen.picture.copy(region);
    struct Case {
        const char* name;
        const char* format;
        bool lossless;
    } cases[] = {
        {"a.png", "PNG", true},   {"b.PNG", "PNG", true},    {"c.bmp", "BMP", true},
        {"d.jpg", "JPEG", false}, {"e.JPEG", "JPEG", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r =
            orvCommand({"capture", "--region", "-20,700,333,100", path(c.name)}, m_home.path());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        const QImage got = rgb(QImage::fromData(readFile(path(c.name)), c.format));
        ASSERT_EQ(got.size(), region.size());
        if (c.lossless) {
            EXPECT_TRUE(got == want);
        }
    }
    // "-": PNG on standard output.
    const Result r = orvCommand({"capture", "--region", "-20,700,333,100", "-"}, m_home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(rgb(QImage::fromData(r.out, "PNG")) == want);
    // No settings were written, not even created.
    EXPECT_FALSE(QFile::exists(m_home.path() + "/Quenmark/orv.reg"));
}

TEST_F(CommandLineDesktop, TheDefaultRegionIsTheStoredFramesHoleAndFullScreenTheScreen) {
    TempConfigHome config;
    const QByteArray store = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quenmark\\Orvilo!]\n"
                             "\"CropLeft\"=dword:00000064\n\"CropTop\"=dword:00000032\n"
                             "\"CropWidth\"=dword:000000c8\n\"CropHeight\"=dword:00000096\n";
    config.writeStore(store);
    // A 200 x 150 window at (100, 50).
    const Result hole = orvCommand({"capture", path("hole.png")}, config.path());
    ASSERT_EQ(hole.exitCode, 0) << hole.err.toStdString();
    EXPECT_TRUE(rgb(QImage(path("hole.png"))) == m_screen.picture.copy(holesAtThisDpi().stored));
    EXPECT_EQ(config.readStore(), store); // only read

    const Result full = orvCommand({"capture", "--full-screen", path("full.png")}, config.path());
    ASSERT_EQ(full.exitCode, 0) << full.err.toStdString();
    EXPECT_TRUE(rgb(QImage(path("full.png"))) == m_screen.picture);
}

// The full screen and the first run's frame are the primary monitor's; a region needs to
// touch a monitor, not only the root window.
TEST_F(CommandLineDesktop, SeveralMonitorsAreSeenAsTheWindowsSeeThem) {
    const TwoMonitors monitors;
    const Result full = orvCommand({"capture", "--full-screen", path("full.png")}, m_home.path());
    ASSERT_EQ(full.exitCode, 0) << full.err.toStdString();
    EXPECT_TRUE(rgb(QImage(path("full.png"))) == m_screen.picture.copy(400, 0, 624, 768));

    const Result hole = orvCommand({"capture", path("hole.png")}, m_home.path());
    ASSERT_EQ(hole.exitCode, 0) << hole.err.toStdString();
    EXPECT_TRUE(rgb(QImage(path("hole.png"))) ==
                m_screen.picture.copy(holesAtThisDpi().firstRunOnTheRightMonitor));

    const Result across =
        orvCommand({"capture", "--region", "390,290,20,20", path("a.png")}, m_home.path());
    EXPECT_EQ(across.exitCode, 0) << across.err.toStdString();
    const Result between =
        orvCommand({"capture", "--region", "0,400,10,10", path("b.png")}, m_home.path());
    EXPECT_EQ(between.exitCode, 1);
    EXPECT_TRUE(between.err.contains("outside every screen")) << between.err.toStdString();
}

TEST_F(CommandLineDesktop, FailuresSayWhatWentWrongInOneLineAndLeaveOldFilesAlone) {
    QFile old(path("old.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    ASSERT_TRUE(QDir(m_files.path()).mkdir("folder.png"));
    struct Case {
        QStringList args;
        bool display;
        const char* says;
        int exitCode = 1;
    } cases[] = {
        {{"capture", "--region", "5000,5000,10,10", path("old.png")}, true, "outside every screen"},
        {{"capture", "--region", "0,0,10,10", path("old.gif")}, true, "unknown file type"},
        {{"capture", "--region", "0,0,10,10", "/nonexistent/x.png"}, true, "Cannot create file"},
        {{"capture", "--region", "0,0,10,10", path("folder.png")}, true, "Cannot create file"},
        {{"capture", "--region", "0,0,10,10", path("old.png")}, false, "cannot connect"},
        // Still one line.
        {{"capture", "--region", "0,0,10,10", "/nonexistent/two\nlines.png"},
         true,
         "Cannot create file /nonexistent/two\\nlines.png"},
        // Far beyond the screens: refused before a picture of 8 GB is made.
        {{"capture", "--region", "0,0,46000,46000", path("huge.png")},
         true,
         "the region 0,0,46000,46000 is larger than the screens",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const Result r = orvCommand(c.args, m_home.path(), c.display);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(r.err.startsWith("orv: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
    EXPECT_EQ(readFile(path("old.png")), "old contents");
    EXPECT_EQ(QDir(m_files.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList({"folder.png", "old.png"}));
}

TEST_F(CommandLineDesktop, AStandardOutputThatTakesNothingFailsWithItsReason) {
    const QStringList capture = {"capture", "--region", "0,0,300,200", "-"};
    struct Case {
        QStringList args;
        const char* shell;
        const char* reason;
    } cases[] = {
        {capture, R"(exec "$0" "$@" >/dev/full)", "No space left on device"},
        {{"--help"}, R"(exec "$0" "$@" >/dev/full)", "No space left on device"},
        {{"--version"}, R"(exec "$0" "$@" >/dev/full)", "No space left on device"},
        {capture, R"(exec "$0" "$@" >&-)", "Bad file descriptor"},
        {{"--version"}, R"(exec "$0" "$@" >&-)", "Bad file descriptor"},
        {capture, R"(ulimit -f 0; exec "$0" "$@" >"$ORV_OUT")", "File too large"},
    };
    qputenv("ORV_OUT", path("out.png").toLocal8Bit());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shell) + " " + c.args.join(' ').toStdString());
        const Result r = orvCommand(c.args, m_home.path(), true, QString::fromLatin1(c.shell));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, QByteArray("orv: cannot write to standard output: ") + c.reason + "\n");
    }
    qunsetenv("ORV_OUT");
}

// A file's name is its bytes: one that is not text in the system's encoding (UTF-8) is
// refused, not written under another name, which could be another file's.
TEST_F(CommandLineDesktop, ANameThatIsNotTextIsRefusedAndNothingIsWritten) {
    qputenv("ORV_DIR", QFile::encodeName(m_files.path()));
    const Result r =
        orvCommand({"capture", "--region", "0,0,10,10"}, m_home.path(), true,
                   R"sh(exec "$0" "$@" "$(printf '%s/bad\377\376.png' "$ORV_DIR")")sh");
    qunsetenv("ORV_DIR");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "orv: the argument '" + QFile::encodeName(m_files.path()) +
                         "/bad%FF%FE.png' is not text in the system's encoding\n");
    EXPECT_EQ(QDir(m_files.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
}

// A termination signal during a save waits for its end: nothing of the save stays beside
// the target, which is the whole picture. The command is stopped as soon as its temporary
// file appears, told to end, then let go on; where it was quicker than that, it is tried
// again.
TEST_F(CommandLineDesktop, ATerminationSignalDuringASaveLeavesNoTemporaryFile) {
    int caught = 0;
    for (int attempt = 0; attempt < 20 && caught < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        const QString target = path("shot.png");
        QFile::remove(target);
        FolderWatch watch(m_files.path());
        QProcess orv;
        orv.setProcessEnvironment(orvEnvironment(m_home.path()));
        orv.start(QStringLiteral(ORV_BINARY), {"capture", "--full-screen", target});
        ASSERT_TRUE(orv.waitForStarted());
        const pid_t pid = pid_t(orv.processId());
        bool stopped = false;
        for (int i = 0; i < 500 && !stopped && orv.state() != QProcess::NotRunning; ++i)
            for (const QString& name : watch.take(10).created)
                if (name.startsWith("shot.png.orv-")) stopped = ::kill(pid, SIGSTOP) == 0;
        // Stopped mid-save: its temporary file is still there.
        const QStringList during = QDir(m_files.path()).entryList({"shot.png.orv-*"}, QDir::Files);
        if (stopped) {
            ::kill(pid, SIGTERM);
            ::kill(pid, SIGCONT);
        }
        ASSERT_TRUE(orv.waitForFinished(30000));
        if (!stopped || during.isEmpty()) continue; // the save was over before the stop
        ++caught;
        EXPECT_EQ(QDir(m_files.path()).entryList({"shot.png*"}, QDir::Files),
                  QStringList({"shot.png"}));
        EXPECT_EQ(QImage(target).size(), m_screen.picture.size());
    }
    EXPECT_GT(caught, 0) << "no save was ever stopped under way";
}

// Memory that runs out on the way (an address-space limit from 40 MB up, across what the
// program needs to start and to capture) ends the command with one line, never with an
// abort or a crash, and leaves no temporary file beside the target.
TEST_F(CommandLineDesktop, MemoryThatRunsOutEndsTheCommandWithOneLine) {
#ifdef ORV_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer needs more address space than these limits leave";
#endif
    int ran = 0;
    for (int megabytes = 40; megabytes <= 160; ++megabytes) {
        SCOPED_TRACE(testing::Message() << megabytes << " MB");
        const QString shell = QString(R"(ulimit -v %1; exec "$0" "$@")").arg(megabytes * 1024);
        const Result r =
            orvCommand({"capture", "--full-screen", path("low.png")}, m_home.path(), true, shell);
        ASSERT_NE(r.exitCode, -1) << "ended by a signal: " << r.err.toStdString();
        // Its libraries did not fit, or the OpenMP runtime that Qt's hashing library brings
        // failed as it loaded: the program never ran.
        if (r.exitCode == 127 || r.err.contains("libgomp: Out of memory")) continue;
        ++ran;
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.exitCode;
        if (r.exitCode == 1) {
            EXPECT_TRUE(r.err.startsWith("orv: ")) << r.err.toStdString();
            EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        }
        QStringList left = QDir(m_files.path()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll("low.png");
        EXPECT_EQ(left, QStringList());
    }
    EXPECT_GT(ran, 0);
}

TEST_F(CommandLineDesktop, ClipboardOutlivesTheCommand) {
    const Result r =
        orvCommand({"capture", "--region", "10,20,30,40", "--clipboard"}, m_home.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(pastedImage() == m_screen.picture.copy(10, 20, 30, 40));
    // A picture no keeper could hold is refused before the kept one is touched.
    const Result huge =
        orvCommand({"capture", "--region", "0,0,40000,100", "--clipboard"}, m_home.path());
    EXPECT_EQ(huge.exitCode, 2);
    EXPECT_TRUE(pastedImage() == m_screen.picture.copy(10, 20, 30, 40));
    runCommand("sh", {"-c", "echo text | xclip -selection clipboard -i"}); // ends the keeper
}

} // namespace orv
