#include "core/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace orv {

void installTranslations(QCoreApplication& app, const QString& folder) {
    auto* own = new QTranslator(&app);
    if (!own->load(QLocale(), QStringLiteral("orv"), QStringLiteral("_"), folder)) {
        delete own;
        return;
    }
    QCoreApplication::installTranslator(own);
    // Qt's dialogs in the same language as the program's texts, not in another one that
    // Qt happens to have.
    auto* qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qtbase_") + own->language(),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
}

} // namespace orv
