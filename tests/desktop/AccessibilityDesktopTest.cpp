#include "desktop/Screen.h"
#include "frame/FrameGeometry.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace orv {

// The program as a screen reader meets it: its accessible tree read over AT-SPI, on an
// accessibility bus of the test's own (at-spi-bus-launcher on a private session bus), and
// its controls driven through their actions.
namespace {

const QString launcher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
// Debian's python3-gi is the system interpreter's.
const QString python = QStringLiteral("/usr/bin/python3");
const QString reader = QStringLiteral(ORV_SOURCE_DIR "/tests/desktop/atspi.py");

struct Node {
    int depth;
    QString role, name, description, keys;
    QStringList actions;
    bool showing;
};

class AccessibilityDesktop : public testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo(launcher).isExecutable()) GTEST_SKIP() << "no " << launcher.toStdString();
        const QStringList bus = privateBusArguments(m_busDir.path());
        ASSERT_FALSE(bus.isEmpty());
        m_bus.start("dbus-daemon", bus);
        ASSERT_TRUE(m_bus.waitForReadyRead(10000));
        m_address = QString::fromLocal8Bit(m_bus.readLine()).trimmed();

        // Its own runtime folder, where the launcher puts the accessibility bus's socket; no
        // display, so that it marks no X server's root window with its address.
        ASSERT_TRUE(QDir(m_busDir.path()).mkdir("run"));
        QFile::setPermissions(m_busDir.filePath("run"), QFileDevice::ReadOwner |
                                                            QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner);
        QProcessEnvironment env = busEnvironment();
        env.insert("XDG_RUNTIME_DIR", m_busDir.filePath("run"));
        m_launcher.setProcessEnvironment(env);
        m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_launcher.start(launcher, {"--launch-immediately"});
        ASSERT_TRUE(m_launcher.waitForStarted());

        ASSERT_TRUE(QDir(m_home.path()).mkdir("Pictures"));
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toLocal8Bit());
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        m_orv.emplace(m_config.path());
        ASSERT_TRUE(m_orv->start());
        // The program joins the bus once its event loop runs.
        ASSERT_TRUE(waitFor([&] { return !find("push button", "Capture").name.isEmpty(); }, 10000))
            << "the remote control never showed on the accessibility bus";
    }
    void TearDown() override {
        if (m_orv) {
            m_orv->terminate();
            EXPECT_TRUE(m_orv->waitForExit());
        }
        for (QProcess* p : {&m_pending, &m_launcher, &m_bus}) {
            p->terminate();
            p->waitForFinished(5000);
        }
        qputenv("HOME", m_oldHome);
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_oldBus);
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    }

    QProcessEnvironment busEnvironment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
        env.remove("DISPLAY");
        env.remove("AT_SPI_BUS_ADDRESS");
        return env;
    }
    QStringList readerArguments(const QStringList& args) {
        return QStringList{reader, QString::number(m_orv->process().processId())} + args;
    }
    // Runs the reader to its end; its output, or "" when it failed.
    QByteArray read(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(busEnvironment());
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(python, readerArguments(args));
        if (!p.waitForFinished(20000) || p.exitCode() != 0) return {};
        return p.readAllStandardOutput();
    }
    // An action that opens a modal dialog answers once the dialog ends, as Qt runs it: it is
    // sent without waiting, as a screen reader goes on reading meanwhile.
    void startAction(const QString& name, const QString& action) {
        m_pending.setProcessEnvironment(busEnvironment());
        m_pending.start(python, readerArguments({"do", name, action}));
        ASSERT_TRUE(m_pending.waitForStarted());
    }
    bool act(const QString& name, const QString& action, const QString& text = {}) {
        QProcess p;
        p.setProcessEnvironment(busEnvironment());
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(python, readerArguments(text.isNull() ? QStringList{"do", name, action}
                                                      : QStringList{"type", name, text}));
        return p.waitForFinished(20000) && p.exitCode() == 0;
    }

    QList<Node> tree() {
        QList<Node> nodes;
        for (const QJsonValue& v : QJsonDocument::fromJson(read({"tree"})).array()) {
            const QJsonObject o = v.toObject();
            QStringList actions;
            for (const QJsonValue& a : o["actions"].toArray())
                actions << a.toString();
            nodes << Node{o["depth"].toInt(),          o["role"].toString(), o["name"].toString(),
                          o["description"].toString(), o["keys"].toString(), actions,
                          o["showing"].toBool()};
        }
        return nodes;
    }
    // The first showing node of this role and name; an empty one when there is none.
    Node find(const QString& role, const QString& name) {
        for (const Node& n : tree())
            if (n.showing && n.role == role && n.name == name) return n;
        return {};
    }

    QByteArray m_oldHome = qgetenv("HOME");
    QByteArray m_oldBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    QTemporaryDir m_busDir;
    QTemporaryDir m_home{QDir::currentPath() + "/home-XXXXXX"}; // outside the temporary folders
    QTemporaryDir m_config;
    QProcess m_bus, m_launcher, m_pending;
    QString m_address;
    std::optional<OrvProcess> m_orv;
};

QString holeText(QRect frameWindow) {
    const int inset =
        sizingBorderForPpi(screenPixelsPerInch()) + bandWidthForPpi(screenPixelsPerInch());
    const QRect hole = frameWindow.adjusted(inset, inset, -inset, -inset);
    return QString("The hole: %1 x %2 pixels at %3, %4 on the screen")
        .arg(hole.width())
        .arg(hole.height())
        .arg(hole.x())
        .arg(hole.y());
}

} // namespace

// Every control has its hint as its name, a description, its action and its key; Save as
// and Print offer no action before the first capture; the frame says where its hole is.
TEST_F(AccessibilityDesktop, TheWindowsReadWithNamesDescriptionsActionsAndKeys) {
    struct Case {
        const char* role;
        const char* name;
        const char* describes; // part of the description
        const char* action;    // "" for none
        const char* keys;      // of the press, which a disabled button does not offer
    } cases[] = {
        {"filler", "Remote control", "move the remote control", "", ""},
        {"push button", "Close", "menu", "Press", ""},
        {"filler", "Double-click to view", "No capture yet", "SetFocus", ""},
        {"push button", "Print...", "Prints the capture", "", ""},
        {"push button", "Save as...", "BMP, JPEG or PNG", "", ""},
        {"push button", "Capture", "clipboard", "Press", "Print"},
        {"check box", "Full screen", "whole screen", "Toggle", ""},
        {"push button", "Preferences...", "preferences", "Press", ""},
    };
    const QList<Node> nodes = tree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Node n = find(c.role, c.name);
        ASSERT_EQ(n.name, c.name);
        EXPECT_TRUE(n.description.contains(c.describes)) << n.description.toStdString();
        EXPECT_EQ(n.actions.value(0), c.action);
        EXPECT_EQ(n.keys, c.keys);
    }
    // Nothing nameless that a user could act on.
    for (const Node& n : nodes)
        EXPECT_FALSE(n.name.isEmpty() && !n.actions.isEmpty()) << n.role.toStdString();

    EXPECT_EQ(find("filler", "ORV! Capture frame").description,
              holeText(windowGeometry(m_orv->frameWindow)));
    // The user drags the frame by its band.
    const QRect before = windowGeometry(m_orv->frameWindow);
    const int band = bandWidthForPpi(screenPixelsPerInch()),
              border = sizingBorderForPpi(screenPixelsPerInch());
    mouseDrag(before.topLeft() + QPoint(before.width() / 2, border + band / 2), {-60, -40}, 6);
    ASSERT_TRUE(waitFor([&] { return windowGeometry(m_orv->frameWindow) != before; }));
    EXPECT_TRUE(waitFor([&] {
        return find("filler", "ORV! Capture frame").description ==
               holeText(windowGeometry(m_orv->frameWindow));
    })) << find("filler", "ORV! Capture frame").description.toStdString();
}

// Capture, then Save as, a name typed into the dialog and its Save button, all through the
// accessibility bus: the picture lands in the pictures folder.
TEST_F(AccessibilityDesktop, AScreenReaderCapturesAndSaves) {
    const QRect frame = windowGeometry(m_orv->frameWindow);
    const int inset =
        sizingBorderForPpi(screenPixelsPerInch()) + bandWidthForPpi(screenPixelsPerInch());
    const QSize hole = frame.size() - QSize(2 * inset, 2 * inset);
    ASSERT_TRUE(act("Capture", "Press"));
    const QString captured =
        QString("The last capture, %1 x %2 pixels").arg(hole.width()).arg(hole.height());
    EXPECT_TRUE(waitFor([&] {
        return find("filler", "Double-click to view").description == captured;
    })) << find("filler", "Double-click to view").description.toStdString();
    ASSERT_TRUE(
        waitFor([&] { return find("push button", "Save as...").actions.contains("Press"); }));
    EXPECT_EQ(find("push button", "Save as...").keys, "Ctrl+S");
    EXPECT_EQ(find("push button", "Print...").keys, "Ctrl+P");

    startAction("Save as...", "Press");
    ASSERT_TRUE(waitFor([&] { return !find("dialog", "Save As").name.isEmpty(); }, 10000));
    EXPECT_TRUE(find("combo box", m_home.filePath("Pictures")).showing); // where it looks
    ASSERT_TRUE(act("File name:", "", "by ear"));
    ASSERT_TRUE(waitFor([&] { return find("push button", "Save").actions.contains("Press"); }));
    ASSERT_TRUE(act("Save", "Press"));
    const QString saved = m_home.filePath("Pictures/by ear.bmp");
    const qint64 rowBytes = (hole.width() * 3 + 3) / 4 * 4;
    EXPECT_TRUE(waitFor([&] {
        return QFileInfo(saved).size() == bmpHeaderBytes + rowBytes * hole.height();
    })) << saved.toStdString()
        << " has " << QFileInfo(saved).size() << " bytes";
    EXPECT_TRUE(m_pending.waitForFinished(10000)); // the dialog's end answered the press
    EXPECT_TRUE(waitFor([&] { return find("dialog", "Save As").name.isEmpty(); }));
}

} // namespace orv
