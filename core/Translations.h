#pragma once

#include <QString>

class QCoreApplication;

namespace orv {

// Installs the program's translation into the user's language (the first of QLocale's UI
// languages, from LANGUAGE, LC_ALL, LC_MESSAGES or LANG, that `folder` has a catalogue
// for), and Qt's own for the same language, which its dialogs use. English needs none.
void installTranslations(QCoreApplication& app, const QString& folder);

} // namespace orv
