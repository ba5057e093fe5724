// SPDX-License-Identifier: MIT
#include "translators.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace hbdemo {

// Both folders are resolved against programDir and normalised, and their order is the order
// InstallTranslators searches them. For example, a program in build/bin gives build/translations,
// then build/share/hbctl/translations.
QStringList TranslationFolders(const QString& programDir)
{
    const QDir dir(programDir);
    return {QDir::cleanPath(dir.filePath(QStringLiteral("../translations"))),
            QDir::cleanPath(dir.filePath(QStringLiteral("../share/hbctl/translations")))};
}

QList<QTranslator*> InstallTranslators(QCoreApplication& app, const QLocale& locale, const QStringList& folders)
{
    QList<QTranslator*> installed;
    auto install = [&](const QString& name, const QStringList& where) {
        for (const QString& folder : where) {
            auto* translator = new QTranslator(&app);
            // A translator is kept only if it both loads "name_" plus the locale's suffix from
            // this folder and installs; otherwise it is deleted at once, so app keeps no empty
            // translators. The first folder that succeeds ends the search, and a name found in no
            // folder adds nothing.
            if (translator->load(locale, name, QStringLiteral("_"), folder) && QCoreApplication::installTranslator(translator)) {
                installed << translator;
                return;
            }
            delete translator;
        }
    };
    // Qt's first: a right-to-left language turns the layout round through it.
    install(QStringLiteral("qtbase"), {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
    install(QStringLiteral("hbctl"), folders);
    return installed;
}

} // namespace hbdemo
