#include "core/Exception.h"
#include "tests/support/TestSupport.h"
#include "wayland/PortalScreenshot.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace orv {

namespace {

// A session bus of the test's own, with no service on it but the fake portal the test
// starts.
class PortalTest : public testing::Test {
protected:
    void SetUp() override {
        const QStringList arguments = privateBusArguments(m_busDir.path());
        ASSERT_FALSE(arguments.isEmpty());
        m_bus.start("dbus-daemon", arguments);
        ASSERT_TRUE(m_bus.waitForReadyRead(10000));
        m_address = QString::fromLocal8Bit(m_bus.readLine()).trimmed();
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus(m_name);
        for (QProcess* p : {&m_portal, &m_bus}) {
            p->terminate();
            p->waitForFinished(5000);
        }
    }

    // Starts the fake portal with these arguments on the test's bus.
    void startPortal(const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", m_address);
        m_portal.setProcessEnvironment(env);
        m_portal.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_portal.start(ORV_FAKE_PORTAL, args);
        ASSERT_TRUE(m_portal.waitForReadyRead(10000));
        ASSERT_EQ(m_portal.readLine().trimmed(), "ready");
    }

    // The portal's picture through the test's bus, or the message of its failure.
    QString screenshot(QImage* picture = nullptr, int timeoutMs = 5000) {
        try {
            const QImage got =
                portalScreenshot(QDBusConnection::connectToBus(m_address, m_name), timeoutMs);
            if (picture) *picture = got;
            return {};
        } catch (const Exception& e) {
            return e.message;
        }
    }

    // A picture written where the portal would write it, with its file: URI.
    static QString writePicture(const QString& path, const QImage& picture) {
        picture.save(path, "PNG");
        return QUrl::fromLocalFile(path).toString();
    }

    QTemporaryDir m_busDir;
    QProcess m_bus;
    QProcess m_portal;
    QString m_address;
    const QString m_name = QStringLiteral("portal-test");
};

QImage picture() {
    QImage picture(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 5, 77));
    return picture;
}

} // namespace

// Each way the portal can fail ends the capture with a message that says which, and
// nothing is left behind.
TEST_F(PortalTest, EachFailureSaysWhatWentWrong) {
    QTemporaryDir temp; // in the temporary folder: the portal's copy, removed once read
    QFile text(temp.filePath("not-a-picture.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture here");
    text.close();
    const QString notAPicture = QUrl::fromLocalFile(text.fileName()).toString();
    // A FIFO that nobody writes: reading it would wait for ever.
    const QString fifo = temp.filePath("fifo.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        const char* name;
        QStringList portal; // the fake portal's arguments; none: no portal on the bus
        const char* message;
    } cases[] = {
        {"no portal", {}, "no screenshot portal answers"},
        {"the user refuses", {"answer", "1"}, "the screenshot was refused"},
        {"the portal fails", {"answer", "2"}, "the screenshot portal failed"},
        {"no answer", {"silent"}, "the screenshot portal did not answer"},
        {"no picture", {"answer", "0"}, "the screenshot portal gave no picture"},
        {"not a picture", {"answer", "0", notAPicture}, "the portal's picture cannot be read"},
        {"a FIFO",
         {"answer", "0", QUrl::fromLocalFile(fifo).toString()},
         "the screenshot portal gave no picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.portal.isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(startPortal(c.portal));
        }
        const QString message = screenshot(nullptr, 1000);
        EXPECT_TRUE(message.startsWith("Cannot capture the screen: ")) << message.toStdString();
        EXPECT_TRUE(message.contains(c.message)) << message.toStdString();
        m_portal.terminate();
        m_portal.waitForFinished(5000);
        QDBusConnection::disconnectFromBus(m_name);
    }
    EXPECT_FALSE(QFile::exists(text.fileName()));
}

TEST_F(PortalTest, WithoutASessionBusItSaysSo) {
    m_address = "unix:path=" + m_busDir.filePath("none");
    const QString message = screenshot();
    EXPECT_TRUE(message.startsWith("Cannot capture the screen: there is no desktop session bus"))
        << message.toStdString();
}

// The picture comes whole, also when the answer comes before the call returns; the
// portal's copy in the temporary folder is removed, and so is a file it made for the call
// in the user's own folders (KDE's portal writes each screenshot into ~/Pictures); a file
// that was there before is the user's.
TEST_F(PortalTest, ThePictureIsReadAndOnlyATemporaryCopyRemoved) {
    // A temporary folder of the test's own beside the user's file, so that the two are told
    // apart wherever the tree lies, in the system's temporary folder too.
    QTemporaryDir ownTemp(QDir::currentPath() + "/temp-XXXXXX");
    const bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(ownTemp.path()));
    const auto restore =
        qScopeGuard([&] { wasSet ? qputenv("TMPDIR", previous) : qunsetenv("TMPDIR"); });
    QTemporaryDir temp;
    QTemporaryDir elsewhere(QDir::currentPath() + "/portal-XXXXXX");
    ASSERT_TRUE(temp.path().startsWith(ownTemp.path() + '/'));
    // A folder in the temporary folder that is a link to one of the user's own.
    ASSERT_TRUE(QFile::link(elsewhere.path(), temp.filePath("pictures")));
    struct Case {
        const char* name;
        const char* when;
        QString path;
        bool removed;
    } cases[] = {
        {"a temporary copy", "answer", temp.filePath("shot.png"), true},
        {"an answer before the reply", "early", temp.filePath("early.png"), true},
        {"the user's file", "answer", elsewhere.filePath("kept.png"), false},
        {"the user's file through a linked folder", "answer", temp.filePath("pictures/keep.png"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString uri = writePicture(c.path, picture());
        ASSERT_NO_FATAL_FAILURE(startPortal({c.when, "0", uri}));
        QImage got;
        EXPECT_EQ(screenshot(&got).toStdString(), "");
        EXPECT_EQ(got, picture());
        EXPECT_EQ(QFile::exists(c.path), !c.removed);
        m_portal.terminate();
        m_portal.waitForFinished(5000);
        QDBusConnection::disconnectFromBus(m_name);
    }
    // Made at the call, in a folder of the user's: ~/Pictures.
    const QString taken = writePicture(ownTemp.filePath("taken.png"), picture());
    const QString made = elsewhere.filePath("Screenshot_20270103_101500.png");
    ASSERT_NO_FATAL_FAILURE(startPortal({"write", "0", QUrl(taken).toLocalFile(), made}));
    QImage got;
    EXPECT_EQ(screenshot(&got).toStdString(), "");
    EXPECT_EQ(got, picture());
    EXPECT_FALSE(QFile::exists(made));
}

} // namespace orv
