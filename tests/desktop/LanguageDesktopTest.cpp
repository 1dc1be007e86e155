#include "tests/support/TestSupport.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orv {

// The real program started on a German desktop (LANG=de_DE.UTF-8, the locale installed):
// its windows and dialogs have German titles, found from the catalogue beside it, and Qt
// says nothing about the locale.
TEST(LanguageDesktop, OnAGermanDesktopTheWindowsSpeakGerman) {
    const QString locales = compiledLocaleFolder(QStringLiteral("de_DE.UTF-8"));
    ASSERT_FALSE(locales.isEmpty()) << "localedef cannot make de_DE.UTF-8 (package locales)";
    QTemporaryDir home;
    OrvProcess orv(home.path());
    QProcessEnvironment env = orv.process().processEnvironment();
    env.insert("LANG", "de_DE.UTF-8");
    env.insert("LOCPATH", locales);
    orv.process().setProcessEnvironment(env);
    orv.process().setProcessChannelMode(QProcess::SeparateChannels);
    orv.frameTitle = QStringLiteral("ORV! Aufnahmerahmen");
    ASSERT_TRUE(orv.start()) << "no German capture frame";

    // Preferences... on the remote control, which the first run puts at (462, 254).
    xDo({"mousemove", "--sync", "--window", orv.remoteWindow, "72", "183", "click", "1"});
    QString dialog;
    EXPECT_TRUE(waitFor([&] {
        dialog =
            xDo({"search", "--all", "--onlyvisible", "--pid",
                 QString::number(orv.process().processId()), "--name", "^ORV! Einstellungen$"});
        return !dialog.isEmpty();
    })) << "no German preferences";
    if (!dialog.isEmpty()) {
        xDo({"windowactivate", "--sync", dialog.section('\n', 0, 0)});
        xDo({"key", "Escape"});
    }
    orv.terminate();
    ASSERT_TRUE(orv.waitForExit());
    const QString errors = QString::fromLocal8Bit(orv.process().readAllStandardError());
    EXPECT_FALSE(errors.contains(QStringLiteral("locale"), Qt::CaseInsensitive))
        << errors.toStdString();
}

} // namespace orv
