#include "desktop/SaveDialogs.h"
#include "frame/CaptureFrame.h"
#include "remote/PreferencesDialog.h"
#include "remote/RemoteControl.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace orv {

namespace {

// What a user of each language reads: the program's own captions and those of Qt's
// dialogs, which come from Qt's catalogue of the same language.
struct LanguageCase {
    const char* language;
    const char* capture;    // the Capture button's hint
    const char* exitItem;   // the menu's Exit
    const char* frameTitle; // the capture frame's window title
    const char* cancel;     // the preferences' Cancel
    const char* saveButton; // Qt's save dialog: its accept button
    const char* saveCancel; // and its cancel button
    const char* yes;        // Qt's message box: Yes
};

const LanguageCase languages[] = {
    {"en", "Capture", "Exit", "ORV! Capture frame", "Cancel", "&Save", "Cancel", "&Yes"},
    {"de", "Aufnehmen", "Beenden", "ORV! Aufnahmerahmen", "Abbrechen", "S&peichern", "Abbrechen",
     "&Ja"},
    {"fr", "Capturer", "Quitter", "ORV! Cadre de capture", "Annuler", "&Enregistrer", "Annuler",
     "&Oui"},
    // No catalogue of the program's: English throughout, Qt's dialogs included, rather than
    // a mixture.
    {"es", "Capture", "Exit", "ORV! Capture frame", "Cancel", "&Save", "Cancel", "&Yes"},
};

class Translation : public testing::TestWithParam<LanguageCase> {};

} // namespace

TEST_P(Translation, TheWindowsAndQtsDialogsSpeakTheUsersLanguage) {
    const LanguageCase& c = GetParam();
    const ScopedLanguage language(QString::fromLatin1(c.language));
    OrvHarness orv;
    orv.start();
    EXPECT_EQ(orv.remote->captureButton->accessibleName(), QString::fromUtf8(c.capture));
    EXPECT_EQ(orv.remote->exitAction->text(), QString::fromUtf8(c.exitItem));
    EXPECT_EQ(orv.frame->windowTitle(), QString::fromUtf8(c.frameTitle));
    PreferencesDialog preferences(nullptr, *orv.services.session, *orv.services.fileDialogs,
                                  orv.services.help);
    EXPECT_EQ(preferences.cancelButton->text(), QString::fromUtf8(c.cancel));

    const std::unique_ptr<QFileDialog> save(
        createSaveDialog(nullptr, {{QStringLiteral("PNG"), {QStringLiteral("*.png")}}}, 1, {}));
    const auto* buttons = save->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Save)->text(), QString::fromUtf8(c.saveButton));
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(c.saveCancel));
    QMessageBox box(QMessageBox::Question, programTitle, QString(),
                    QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8(c.yes));
    orv.stop();
}

INSTANTIATE_TEST_SUITE_P(Languages, Translation, testing::ValuesIn(languages),
                         [](const testing::TestParamInfo<LanguageCase>& info) {
                             return std::string(info.param.language);
                         });

} // namespace orv
