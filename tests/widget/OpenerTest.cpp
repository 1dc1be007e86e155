#include "desktop/HelpBook.h"
#include "remote/AboutBox.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace orv {

namespace {

// Sets environment variables (an empty value removes one) until it goes.
class ScopedEnvironment {
public:
    ~ScopedEnvironment() {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it)
            it.value().isNull() ? qunsetenv(it.key()) : qputenv(it.key(), it.value());
    }
    void set(const char* name, const QString& value) {
        if (!m_saved.contains(name))
            m_saved[name] = qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray();
        value.isEmpty() ? qunsetenv(name) : qputenv(name, value.toLocal8Bit());
    }

private:
    QMap<QByteArray, QByteArray> m_saved;
};

void writeScript(const QString& path, const QByteArray& body) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// The user's opener (xdg-open) runs on its own: the handler returns at once, and a failure
// to start it or a failure it reports when it ends is shown then.
TEST(Opener, WhatTheUsersOpenerCannotOpenIsReportedWhenItEnds) {
    QTemporaryDir dir;
    const QString opened = dir.filePath("opened"), go = dir.filePath("go");
    QDir().mkpath(dir.filePath("empty"));
    QDir().mkpath(dir.filePath("fails"));
    QDir().mkpath(dir.filePath("works"));
    // Waits until the test lets it end, then finds no program, as xdg-open's exit 3 says.
    writeScript(
        dir.filePath("fails/xdg-open"),
        QString("while [ ! -e '%1' ]; do sleep 0.01; done\nexit 3\n").arg(go).toLocal8Bit());
    writeScript(dir.filePath("works/xdg-open"),
                QString("printf '%s\\n' \"$1\" >>'%1'\n").arg(opened).toLocal8Bit());

    // xdg-open itself, on a system with no browser or mail program: no desktop of its own
    // to ask, no program registered for anything, and the browser the settings name missing.
    ScopedEnvironment env;
    for (const char* name :
         {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        env.set(name, {});
    for (const char* name :
         {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
        env.set(name, dir.filePath("empty"));
    env.set("BROWSER", dir.filePath("empty/browser"));
    const QString path = qEnvironmentVariable("PATH");

    RecordingDesktop desktop;
    desktop.realOpener = true;
    HelpBook help(desktop);
    const std::unique_ptr<DesktopSession> session = chooseDesktopSession();
    AboutBox box(nullptr, *session, desktop, help);
    const QString contentsPage = helpPage(helpContents, 0);
    struct Action {
        const char* what;
        std::function<void()> run;
        QString opens;   // what xdg-open is given
        QString failure; // the message when nothing opens it
    } actions[] = {
        {"web site", [&] { box.openWebSite(); }, ORV_WEBSITE, "Can't execute default browser"},
        {"mail", [&] { box.writeMail(); }, "mailto:" ORV_EMAIL, "Can't execute default emailer"},
        {"help", [&] { help.showContents(); }, contentsPage,
         "Cannot open the help page " + contentsPage},
    };
    struct Opener {
        const char* what;
        QString path;
        bool opens;
        bool waits = false; // for the test to let it end
    } openers[] = {
        {"xdg-open without a browser", path, false},
        {"xdg-open exits 3", dir.filePath("fails") + ':' + path, false, true},
        {"no xdg-open at all", dir.filePath("empty"), false},
        {"xdg-open opens it", dir.filePath("works") + ':' + path, true},
    };
    for (const Opener& o : openers) {
        env.set("PATH", o.path);
        for (const Action& a : actions) {
            SCOPED_TRACE(testing::Message() << o.what << ", " << a.what);
            desktop.messages.clear();
            QFile::remove(opened);
            QFile::remove(go);
            a.run();
            if (o.waits) {
                EXPECT_TRUE(desktop.messages.isEmpty()); // the handler did not wait
            }
            QFile(go).open(QIODevice::WriteOnly);
            // The opener is gone once it has ended and been reported.
            ASSERT_TRUE(waitFor([] { return qApp->findChildren<QProcess*>().isEmpty(); }));
            EXPECT_EQ(desktop.messages, o.opens ? QStringList() : QStringList(a.failure));
            QFile f(opened);
            EXPECT_EQ(f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString(),
                      o.opens ? a.opens + '\n' : QString());
        }
    }
}

} // namespace orv
