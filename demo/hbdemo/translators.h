// SPDX-License-Identifier: MIT
#pragma once

// The demo speaks the user's language: Qt's own texts (standard buttons, edit menus) and
// the library's built-in texts, each from its translation for the system's locale.

#include <QList>
#include <QLocale>
#include <QStringList>

class QCoreApplication;
class QTranslator;

namespace hbdemo {

// Where the library's translations are for a program in programDir: the build tree's
// "translations" folder beside the program's, or an installed share/hbctl/translations.
QStringList TranslationFolders(const QString& programDir);

// Installs into app the translators found for locale: Qt's "qtbase" from Qt's own folder
// and the library's "hbctl" from the first of folders that has one. They belong to app;
// the ones installed are returned. Call before the forms are made: the controls take
// their default captions when they are created.
QList<QTranslator*> InstallTranslators(QCoreApplication& app, const QLocale& locale, const QStringList& folders);

} // namespace hbdemo
