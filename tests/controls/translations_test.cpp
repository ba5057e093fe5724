// SPDX-License-Identifier: MIT
// The built-in texts in the user's language: a host installs the library's translator for
// its locale as it installs Qt's, and the default captions and the About box follow; an
// Arabic message comes up right to left.
#include "assistant_support.h"

#include "controls/bubble/bubblekeys.h"
#include "controls/bubble/frmbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/common/aboutbox.h"
#include "controls/window/frmassi.h"
#include "platform/commandbutton.h"
#include "platform/events.h"
#include "platform/label.h"
#include "platform/propertybag.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QLocale>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

using assistant_test::MessageUp;
using assistant_test::When;
using hbctl::frmBubble;

namespace {

// With HB_SCREENSHOTS naming a folder, keeps a picture of the bubble there to look at: the
// screen around it on a real display, the form alone otherwise.
void Shot(QWidget* form, const char* name)
{
    const QString folder = qEnvironmentVariable("HB_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QPixmap picture = form->grab();
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        picture = QGuiApplication::primaryScreen()->grabWindow(0, form->x() - 20, form->y() - 20, form->width() + 40,
                                                               form->height() + 40);
    picture.save(QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

class Translations : public assistant_test::HostFixture {
public:
    // The usual set-up of a host: the translator for the user's locale from the folder the
    // library installs them in.
    void UseLanguage(const char* name)
    {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        translator = std::make_unique<QTranslator>();
        ASSERT_TRUE(translator->load(QLocale(), QStringLiteral("hbctl"), QStringLiteral("_"),
                                     QStringLiteral(HB_TRANSLATIONS_DIR)))
            << "no translation for " << name << " in " << HB_TRANSLATIONS_DIR;
        QCoreApplication::installTranslator(translator.get());
    }
    void TearDown() override
    {
        if (translator)
            QCoreApplication::removeTranslator(translator.get());
        QLocale::setDefault(QLocale::c());
        HostFixture::TearDown();
    }
    static QStringList Captions(const HelpAssistent& control)
    {
        return {control.BubbleBtn1Caption(), control.BubbleBtn2Caption(), control.BubbleBtn3Caption()};
    }

    std::unique_ptr<QTranslator> translator;
};

} // namespace

TEST_F(Translations, EnglishIsTheDefaultWithoutATranslator)
{
    EXPECT_EQ(Captions(*a), (QStringList{"Ok", "No", "Cancel"}));
}

TEST_F(Translations, GermanDefaultCaptionsAndAboutBox)
{
    UseLanguage("de_DE");
    HelpAssistent control(host.get());
    EXPECT_EQ(Captions(control), (QStringList{"OK", "Nein", "Abbrechen"}));
    // A message with the default captions, answered with the first.
    control.setMoveAnimation(false);
    control.setBubbleAnimation(false);
    control.setBubbleButtons(VelmoraHintbox::meTree);
    control.setBubbleIcon(VelmoraHintbox::msQuestions);
    QStringList shown;
    bool escapeIsCancel = false;
    QString closeName;
    When([this] { return MessageUp(host.get()); },
         [&] {
             frmBubble* b = frmBubble::Existing();
             platform::ProcessEventsFor(300);
             Shot(b, "bubble_de");
             for (int i = 0; i < 3; ++i)
                 shown << b->Button(i)->Caption();
             escapeIsCancel = hbctl::EscapeButton(b) == b->Button(2); // "Abbrechen"
             // The assistant's close button, as a screen reader names it.
             closeName = QAccessible::queryAccessibleInterface(hbctl::frmAssi::Existing()->CMDClose())
                             ->text(QAccessible::Name);
             emit b->Button(0)->Click();
         },
         host.get());
    EXPECT_EQ(control.AssistMessage(host.get(), QString::fromUtf8("M\u00f6chten Sie die \u00c4nderungen am Dokument "
                                                                  "speichern, bevor es geschlossen wird?")),
              1);
    EXPECT_EQ(shown, (QStringList{"OK", "Nein", "Abbrechen"}));
    EXPECT_TRUE(escapeIsCancel) << "Escape presses the translated Cancel";
    EXPECT_EQ(closeName, QString::fromUtf8("Schlie\u00dfen"));

    // Defaults in the user's language are still defaults: nothing is saved for them, and a
    // form saved so shows the captions of whoever opens it.
    platform::PropertyBag bag;
    control.WriteProperties(bag);
    EXPECT_FALSE(bag.Contains(QStringLiteral("BubbleBtn2Caption")));
    control.setBubbleBtn2Caption(QStringLiteral("Lieber nicht"));
    control.WriteProperties(bag);
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("BubbleBtn2Caption")).toString(), QStringLiteral("Lieber nicht"));

    hbctl::dlgAboutrun about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Info"));
    auto* contact = about.findChild<platform::Label*>(QStringLiteral("Label4"));
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->Caption(), QStringLiteral("Kontakt:"));
}

TEST_F(Translations, AnArabicMessageIsRightToLeft)
{
    UseLanguage("ar");
    HelpAssistent control(host.get());
    control.setMoveAnimation(false);
    control.setBubbleAnimation(false);
    control.setBubbleButtons(VelmoraHintbox::meTree);
    const QStringList arabic = {QString::fromUtf8("\u0645\u0648\u0627\u0641\u0642"), QString::fromUtf8("\u0644\u0627"),
                                QString::fromUtf8("\u0625\u0644\u063a\u0627\u0621")};
    EXPECT_EQ(Captions(control), arabic);

    // Shorter than its box, which is as wide as the three buttons: it keeps to the right.
    const QString text = QString::fromUtf8("\u0647\u0644 \u062a\u0631\u064a\u062f \u062d\u0641\u0638 "
                                           "\u0627\u0644\u0645\u0644\u0641 \u0642\u0628\u0644 "
                                           "\u0627\u0644\u0625\u063a\u0644\u0627\u0642\u061f");
    QStringList shown;
    QImage ink;
    QRgb back = 0;
    When([this] { return MessageUp(host.get()); },
         [&] {
             frmBubble* b = frmBubble::Existing();
             for (int i = 0; i < 3; ++i)
                 shown << b->Button(i)->Caption();
             platform::ProcessEventsFor(300);
             Shot(b, "bubble_ar");
             platform::Label* label = b->MsgText();
             ink = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
             emit b->Button(2)->Click();
         },
         host.get());
    EXPECT_EQ(control.AssistMessage(host.get(), text), 3);
    EXPECT_EQ(shown, arabic);
    ASSERT_FALSE(ink.isNull());
    back = ink.pixel(0, ink.height() - 1);
    int left = ink.width(), right = -1;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            if (qGray(ink.pixel(x, y)) < qGray(back) - 60) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0) << "no text drawn";
    EXPECT_GE(right, ink.width() - 4) << "the text does not end at the right edge of its box";
    EXPECT_GT(left, 20) << "the text starts at the left edge of its box";
}
