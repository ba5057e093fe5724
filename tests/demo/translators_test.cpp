// SPDX-License-Identifier: MIT
// The demo's translators: for the system's language, Qt's own texts and the library's
// built-in ones, so that every standard caption the demo shows is in that language.
#include "hbdemo/translators.h"

#include "controls/assistant/helpassistent.h"
#include "controls/common/aboutbox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Reads the caption through whatever translators are installed at call time, so each call reflects
// the current language; the mnemonic marker is stripped, so "&Cancel" compares as "Cancel".
QString QtCancel()
{
    QDialogButtonBox box;
    return box.addButton(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&'));
}

TEST(DemoTranslators, StandardButtonsAndBuiltInTextsFollowTheLanguage)
{
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Without Qt's German catalogue the German case cannot be checked, so the whole test is
    // skipped instead of failing.
    if (!QFileInfo::exists(QDir(qtFolder).filePath(QStringLiteral("qtbase_de.qm"))))
        GTEST_SKIP() << "Qt's translations are not installed (Debian package qt6-translations-l10n)";
    // The first folder does not exist, so the lookup must skip missing folders and still find the
    // library's catalogues in the folders after it.
    const QStringList folders{QStringLiteral("/nonexistent"), QStringLiteral(HB_TRANSLATIONS_DIR)};
    struct Case {
        const char* locale;
        // How many translators the call returns for that locale: Qt's and the library's for German
        // and Arabic, only Qt's for French, none for "C".
        int installed;
        QString cancel;       // Qt's standard Cancel button; empty: anything but English
        QStringList captions; // the built-in message's default buttons; empty: not English
        QString about;       // the About box's title
        Qt::LayoutDirection direction;
    } cases[] = {
        {"de_DE", 2, "Abbrechen", {"OK", "Nein", "Abbrechen"}, "Info", Qt::LeftToRight},
        {"ar_EG", 2, {}, {}, {}, Qt::RightToLeft},
        // Qt speaks French; the library has no French and stays English.
        {"fr_FR", 1, "Annuler", {"Ok", "No", "Cancel"}, "About", Qt::LeftToRight},
        {"C", 0, "Cancel", {"Ok", "No", "Cancel"}, "About", Qt::LeftToRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const QList<QTranslator*> installed =
            hbdemo::InstallTranslators(*QCoreApplication::instance(), QLocale(QString::fromLatin1(c.locale)), folders);
        EXPECT_EQ(installed.size(), c.installed);
        // An empty expectation only asserts that the caption is not English, which covers the
        // Arabic case without spelling out its text.
        if (c.cancel.isEmpty()) {
            EXPECT_NE(QtCancel(), "Cancel") << "translated";
        } else {
            EXPECT_EQ(QtCancel(), c.cancel);
        }
        // The direction follows the installed translations, so Arabic turns the application
        // right-to-left.
        EXPECT_EQ(QGuiApplication::layoutDirection(), c.direction);
        {
            // The assistant is given a parent widget; both live only in this block, so they are
            // destroyed before the case's translators are removed.
            QWidget host;
            HelpAssistent assistant(&host);
            const QStringList captions{assistant.BubbleBtn1Caption(), assistant.BubbleBtn2Caption(),
                                       assistant.BubbleBtn3Caption()};
            if (c.captions.isEmpty()) {
                EXPECT_NE(captions, (QStringList{"Ok", "No", "Cancel"})) << "translated";
            } else {
                EXPECT_EQ(captions, c.captions);
            }
            hbctl::dlgAboutrun about;
            // An empty title expectation skips the check; only the Arabic case leaves it empty.
            if (!c.about.isEmpty()) {
                EXPECT_EQ(about.windowTitle(), c.about);
            }
        }
        // The caller owns the returned translators: each is taken out of the application and
        // deleted, so no case inherits the previous one's language.
        for (QTranslator* t : installed) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
    // After every case has cleaned up, the application must be back to English captions and
    // left-to-right layout.
    EXPECT_EQ(QtCancel(), "Cancel");
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

TEST(DemoTranslators, FoldersBesideTheProgramInTheBuildTreeAndWhenInstalled)
{
    // The folders are derived from the program's parent folder: "/b/demo" gives "/b", then
    // "/b/translations" for the build tree and "/b/share/hbctl/translations" for an installed
    // layout.
    EXPECT_EQ(hbdemo::TranslationFolders("/b/demo"), (QStringList{"/b/translations", "/b/share/hbctl/translations"}));
    EXPECT_EQ(hbdemo::TranslationFolders("/opt/hbctl/bin"),
              (QStringList{"/opt/hbctl/translations", "/opt/hbctl/share/hbctl/translations"}));
}

} // namespace
