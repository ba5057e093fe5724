// SPDX-License-Identifier: MIT
// The controls inside a real Designer core (the components Qt Designer itself is built of):
// placed from the widget box, in design mode, their settings in property sheets, forms saved
// without the settings that are at their defaults, and the controls' task menu.
#include "designer_support.h"

#include "hbctl/enums.h"
#include "hbctl/helpassistent.h"
#include "hbctl/helpbubble.h"
#include "hbctl/helpbutton.h"
#include "hbctl/helplabel.h"
#include "hbctl/designmode.h"

#include <QtDesigner/QDesignerComponents>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerFormWindowManagerInterface>
#include <QtDesigner/QDesignerIntegration>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QDesignerTaskMenuExtension>
#include <QtDesigner/QDesignerWidgetDataBaseInterface>
#include <QtDesigner/QExtensionManager>

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

// One core for the program, as in Designer.
QDesignerFormEditorInterface* Core()
{
    // The lambda runs once, on the first call; every test then shares this core, and each test
    // creates its own form window from it.
    static QDesignerFormEditorInterface* core = [] {
        QDesignerComponents::initializeResources();
        QDesignerFormEditorInterface* c = QDesignerComponents::createFormEditor(nullptr);
        QDesignerComponents::createTaskMenu(c, c);
        // Loading the plugins here is what puts the four controls into the widget database and the
        // widget box that the tests below look up.
        QDesignerComponents::initializePlugins(c);
        c->setWidgetBox(QDesignerComponents::createWidgetBox(c, nullptr));
        c->setPropertyEditor(QDesignerComponents::createPropertyEditor(c, nullptr));
        c->setObjectInspector(QDesignerComponents::createObjectInspector(c, nullptr));
        new QDesignerIntegration(c, c); // takes its place in the core itself
        return c;
    }();
    return core;
}

// Each test gets a fresh form window from the shared core, which is deleted again in TearDown; a
// form made in a test with its own createFormWindow call is not covered by this.
class DesignerCore : public testing::Test {
protected:
    void SetUp() override
    {
        form = Core()->formWindowManager()->createFormWindow(nullptr);
        // Making the new form the active one points the core's shared editors and task menus at it
        // rather than at an older form.
        Core()->formWindowManager()->setActiveFormWindow(form);
        form->resize(500, 400);
    }
    void TearDown() override { delete form; }

    void Load(const QString& ui)
    {
        // An ASSERT inside a helper only returns from the helper, so a failed load leaves the test
        // running with an empty form; Find then returns null, and the tests stop at their own null
        // checks.
        ASSERT_TRUE(form->setContents(ui));
        // Lets the work the form queues while loading run before the test looks at the widgets.
        QCoreApplication::processEvents();
    }

    template <typename T> T* Find(const char* name)
    {
        // Null when the form has no main container, for example after a failed load, as well as
        // when no child has that name.
        return form->mainContainer() ? form->mainContainer()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }

    // The settings the saved form holds for one widget, by name.
    QMap<QString, QString> Saved(const QString& widgetName)
    {
        // Pending events are processed first, so edits made just before the call are in the
        // contents.
        QCoreApplication::processEvents();
        QMap<QString, QString> saved;
        QDomDocument dom;
        EXPECT_TRUE(dom.setContent(form->contents()));
        // Only the direct property children of each matching widget element are read, so the
        // settings of controls placed inside another control are not mixed in.
        const QDomNodeList widgets = dom.elementsByTagName(QStringLiteral("widget"));
        for (int i = 0; i < widgets.size(); ++i) {
            const QDomElement w = widgets.at(i).toElement();
            if (w.attribute(QStringLiteral("name")) != widgetName)
                continue;
            for (QDomElement p = w.firstChildElement(QStringLiteral("property")); !p.isNull();
                 p = p.nextSiblingElement(QStringLiteral("property")))
                saved.insert(p.attribute(QStringLiteral("name")), p.firstChildElement().text());
        }
        // Empty when no widget has the name; if two widgets share it, a later property overwrites
        // an earlier one of the same name.
        return saved;
    }

    QDesignerFormWindowInterface* form = nullptr;
};

QString FormWith(const QString& widgets)
{
    // Wraps the given widget XML, substituted for %1, in a minimal form: a 400 x 300 QWidget
    // called "Form".
    return QStringLiteral("<ui version=\"4.0\"><class>Form</class><widget class=\"QWidget\" name=\"Form\">"
                          "<property name=\"geometry\"><rect><x>0</x><y>0</y><width>400</width><height>300</height>"
                          "</rect></property>%1</widget></ui>")
        .arg(widgets);
}

} // namespace

TEST_F(DesignerCore, WidgetBoxHasTheFourControlsWithIcons)
{
    QDesignerWidgetDataBaseInterface* db = Core()->widgetDataBase();
    for (const char* name : {"HelpAssistent", "HelpBubble", "HelpButton", "HelpLabel"}) {
        SCOPED_TRACE(name);
        const int index = db->indexOfClassName(QString::fromLatin1(name));
        ASSERT_GE(index, 0);
        QDesignerWidgetDataBaseItemInterface* item = db->item(index);
        EXPECT_EQ(item->group(), QStringLiteral("Velmora Hintbox"));
        EXPECT_FALSE(item->icon().isNull());
        // HelpBubble is the only container among the four, which is what lets the button and label
        // be placed on it in the next test.
        EXPECT_EQ(item->isContainer(), QLatin1String(name) == QLatin1String("HelpBubble"));
        EXPECT_TRUE(item->isCustom());
    }
}

TEST_F(DesignerCore, PlacedControlsAreInDesignModeWithTheirDesignSizes)
{
    Load(QString::fromLatin1(designer_test::kForm));
    auto* assistent = Find<HelpAssistent>("HelpAssistent1");
    auto* bubble = Find<HelpBubble>("Bubble");
    auto* button = Find<HelpButton>("HelpButton1");
    auto* label = Find<HelpLabel>("HelpLabel1");
    ASSERT_TRUE(assistent && bubble && button && label);
    // Every placed control must report that it is not in user mode, that is, it is in design mode.
    for (QWidget* w : std::initializer_list<QWidget*>{assistent, bubble, button, label})
        EXPECT_FALSE(VelmoraHintbox::UserMode(w)) << w->objectName().toStdString();

    // The assistant keeps its 480 x 480 twips (32 x 32 pixels at 96 DPI) whatever the
    // designer asks for.
    const QSize fixed = HelpAssistent().size();
    // The size is 480 twips divided by the rounded twips per pixel: at 120 DPI, 1440 / 120 = 12
    // and 480 / 12 = 40, so 40 x 40 pixels.
    EXPECT_EQ(fixed, QSize(480, 480) / qRound(1440.0 / assistent->logicalDpiX()));
    EXPECT_EQ(assistent->size(), fixed);
    // Going through the form cursor acts like an edit in the property editor; the requested 200 x
    // 120 must be ignored.
    form->cursor()->setWidgetProperty(assistent, QStringLiteral("geometry"), QRect(8, 8, 200, 120));
    EXPECT_EQ(assistent->size(), fixed);

    // The bubble follows a resize at once in design mode: AutoSize takes the form's size.
    form->cursor()->setWidgetProperty(bubble, QStringLiteral("AutoSize"), true);
    form->cursor()->setWidgetProperty(bubble, QStringLiteral("geometry"), QRect(50, 8, 310, 210));
    // The form is not on a screen here: the resize event a shown form gets is sent by hand.
    QResizeEvent resized(QSize(310, 210), QSize(300, 200));
    QCoreApplication::sendEvent(bubble, &resized);
    // With AutoSize on, the bubble moves to the top-left corner and takes the main container's
    // size rather than the 310 x 210 it was given.
    EXPECT_EQ(bubble->pos(), QPoint(0, 0));
    EXPECT_EQ(bubble->size(), form->mainContainer()->size());

    // The bubble holds the controls placed on it.
    EXPECT_EQ(button->parentWidget(), bubble);
    EXPECT_EQ(label->parentWidget(), bubble);
}

TEST_F(DesignerCore, SettingsAreInThePropertyEditorEnumerationsByName)
{
    Load(QString::fromLatin1(designer_test::kForm));
    auto* assistent = Find<HelpAssistent>("HelpAssistent1");
    ASSERT_NE(assistent, nullptr);
    // The property sheet is what the property editor shows, fetched from the core's extension
    // manager for this widget.
    auto* sheet = qt_extension<QDesignerPropertySheetExtension*>(Core()->extensionManager(), assistent);
    ASSERT_NE(sheet, nullptr);
    for (const char* name : {"AssistTitle", "BubbleButtons", "BubbleBackColor", "AssistCloseSleep", "BubbleFont"}) {
        const int index = sheet->indexOf(QString::fromLatin1(name));
        ASSERT_GE(index, 0) << name;
        EXPECT_TRUE(sheet->isVisible(index)) << name;
        // Saved when the form sets it.
        EXPECT_EQ(sheet->isChanged(index), QLatin1String(name) != QLatin1String("BubbleFont")) << name;
    }
    // The speech settings are there too, and the list of voices is no setting.
    for (const char* name : {"SpeechEnabled", "SpeechVoice", "SpeechRate", "SpeechPitch", "SpeechVolume", "BubbleSpeak"}) {
        const int index = sheet->indexOf(QString::fromLatin1(name));
        ASSERT_GE(index, 0) << name;
        EXPECT_TRUE(sheet->isVisible(index)) << name;
    }
    // Read-only information and object references are not settings of the form.
    for (const char* name : {"AssistVisible", "AssistOpenObject", "SpeechVoices"}) {
        const int index = sheet->indexOf(QString::fromLatin1(name));
        // Passes when the name is not on the sheet at all, is hidden, or is never marked as
        // changed, so none of these three can end up saved.
        EXPECT_TRUE(index < 0 || !sheet->isVisible(index) || !sheet->isChanged(index)) << name;
    }
    const QMap<QString, QString> saved = Saved(QStringLiteral("HelpAssistent1"));
    // The enumeration is saved by its qualified name and the colour as a plain decimal number.
    EXPECT_EQ(saved.value(QStringLiteral("BubbleButtons")), QStringLiteral("VelmoraHintbox::meTree"));
    EXPECT_EQ(saved.value(QStringLiteral("BubbleBackColor")), QStringLiteral("255"));
    EXPECT_FALSE(saved.contains(QStringLiteral("AssistVisible")));
    EXPECT_FALSE(saved.contains(QStringLiteral("AssistOpenObject")));
}

TEST_F(DesignerCore, SettingsAtTheirDefaultsAreNotSaved)
{
    // A hand-written form that names defaults explicitly: they are dropped on the next save.
    Load(FormWith(QStringLiteral(
        "<widget class=\"HelpAssistent\" name=\"HelpAssistent1\">"
        "<property name=\"AssistTitle\"><string>DiveVud</string></property>"
        "<property name=\"BubbleBackColor\"><UInt>12648447</UInt></property>"
        "<property name=\"BubbleButtons\"><enum>VelmoraHintbox::meOne</enum></property>"
        "<property name=\"BubbleBtn3Caption\"><string>Later</string></property></widget>"
        "<widget class=\"HelpLabel\" name=\"HelpLabel1\">"
        "<property name=\"Caption\"><string>HelpLabel</string></property></widget>")));
    auto* assistent = Find<HelpAssistent>("HelpAssistent1");
    ASSERT_NE(assistent, nullptr);
    QMap<QString, QString> saved = Saved(QStringLiteral("HelpAssistent1"));
    EXPECT_FALSE(saved.contains(QStringLiteral("AssistTitle")));
    EXPECT_FALSE(saved.contains(QStringLiteral("BubbleBackColor")));
    EXPECT_FALSE(saved.contains(QStringLiteral("BubbleButtons")));
    // The caption differs from its default ("Cancel", as shown below), so it is the only one of
    // the four explicit assistant settings that is kept.
    EXPECT_EQ(saved.value(QStringLiteral("BubbleBtn3Caption")), QStringLiteral("Later"));
    // The label's caption equals its default, so it is dropped too.
    EXPECT_FALSE(Saved(QStringLiteral("HelpLabel1")).contains(QStringLiteral("Caption")));

    // Edited away from the default it is saved; edited back, it is not.
    form->cursor()->setWidgetProperty(assistent, QStringLiteral("BubbleAnimationRadiusX"), 300);
    // After 300 is written the property is saved; writing the default 150 back removes it again.
    EXPECT_EQ(Saved(QStringLiteral("HelpAssistent1")).value(QStringLiteral("BubbleAnimationRadiusX")), QStringLiteral("300"));
    form->cursor()->setWidgetProperty(assistent, QStringLiteral("BubbleAnimationRadiusX"), 150);
    EXPECT_FALSE(Saved(QStringLiteral("HelpAssistent1")).contains(QStringLiteral("BubbleAnimationRadiusX")));

    // Undoing an edit back to the default leaves nothing saved either.
    form->cursor()->setWidgetProperty(assistent, QStringLiteral("BubbleAnimationSteps"), 20);
    EXPECT_EQ(Saved(QStringLiteral("HelpAssistent1")).value(QStringLiteral("BubbleAnimationSteps")), QStringLiteral("20"));
    // Cursor edits go onto the form's undo stack, so undo restores the default of 10.
    form->commandHistory()->undo();
    EXPECT_EQ(assistent->BubbleAnimationSteps(), 10);
    EXPECT_FALSE(Saved(QStringLiteral("HelpAssistent1")).contains(QStringLiteral("BubbleAnimationSteps")));

    // Reset in the property editor gives the default back and leaves it unsaved.
    form->cursor()->resetWidgetProperty(assistent, QStringLiteral("BubbleBtn3Caption"));
    EXPECT_FALSE(Saved(QStringLiteral("HelpAssistent1")).contains(QStringLiteral("BubbleBtn3Caption")));
    EXPECT_EQ(assistent->BubbleBtn3Caption(), QStringLiteral("Cancel"));
}

TEST_F(DesignerCore, OwnWindowIsASettingSavedOnlyWhenTrue)
{
    Load(QString::fromLatin1(designer_test::kForm));
    auto* assistent = Find<HelpAssistent>("HelpAssistent1");
    ASSERT_NE(assistent, nullptr);
    auto* sheet = qt_extension<QDesignerPropertySheetExtension*>(Core()->extensionManager(), assistent);
    ASSERT_NE(sheet, nullptr);
    const int index = sheet->indexOf(QStringLiteral("OwnWindow"));
    ASSERT_GE(index, 0);
    EXPECT_TRUE(sheet->isVisible(index));
    // Off by default and absent from the form, so it is not saved until it is switched on.
    EXPECT_FALSE(Saved(QStringLiteral("HelpAssistent1")).contains(QStringLiteral("OwnWindow")));
    form->cursor()->setWidgetProperty(assistent, QStringLiteral("OwnWindow"), true);
    EXPECT_EQ(Saved(QStringLiteral("HelpAssistent1")).value(QStringLiteral("OwnWindow")), QStringLiteral("true"));
    form->cursor()->setWidgetProperty(assistent, QStringLiteral("OwnWindow"), false);
    EXPECT_FALSE(Saved(QStringLiteral("HelpAssistent1")).contains(QStringLiteral("OwnWindow")));
}

TEST_F(DesignerCore, TheDesktopSettingsAreInThePropertyListAndSavedOnlyWhenChanged)
{
    Load(QString::fromLatin1(designer_test::kForm));
    auto* assistent = Find<HelpAssistent>("HelpAssistent1");
    ASSERT_NE(assistent, nullptr);
    auto* sheet = qt_extension<QDesignerPropertySheetExtension*>(Core()->extensionManager(), assistent);
    ASSERT_NE(sheet, nullptr);
    const struct {
        const char* name;
        // The value written first, then the default written back; saved is the text expected in
        // the form between the two.
        QVariant changed, fallback;
        const char* saved;
    } cases[] = {
        {"Floating", true, false, "true"},
        {"SpeakBubble", false, true, "false"},
        {"SpeakAnimation", QStringLiteral("Chatter"), QStringLiteral("Talk"), "Chatter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const int index = sheet->indexOf(name);
        ASSERT_GE(index, 0);
        EXPECT_TRUE(sheet->isVisible(index));
        EXPECT_FALSE(Saved(QStringLiteral("HelpAssistent1")).contains(name));
        form->cursor()->setWidgetProperty(assistent, name, c.changed);
        EXPECT_EQ(Saved(QStringLiteral("HelpAssistent1")).value(name), QString::fromLatin1(c.saved));
        // Writing the default back must remove the entry, not save the default explicitly.
        form->cursor()->setWidgetProperty(assistent, name, c.fallback);
        EXPECT_FALSE(Saved(QStringLiteral("HelpAssistent1")).contains(name));
    }
}

TEST_F(DesignerCore, SavedFormLoadsBackWithTheSameSettings)
{
    Load(QString::fromLatin1(designer_test::kForm));
    const QString contents = form->contents();
    // This second form is not the fixture's, so the test deletes it itself at the end.
    QDesignerFormWindowInterface* again = Core()->formWindowManager()->createFormWindow(nullptr);
    ASSERT_TRUE(again->setContents(contents));
    // Only settings that survived the save can appear in the reloaded form, so these checks cover
    // both writing and reading.
    auto* assistent = again->mainContainer()->findChild<HelpAssistent*>(QStringLiteral("HelpAssistent1"));
    auto* label = again->mainContainer()->findChild<HelpLabel*>(QStringLiteral("HelpLabel1"));
    ASSERT_TRUE(assistent && label);
    EXPECT_EQ(assistent->BubbleButtons(), VelmoraHintbox::meTree);
    EXPECT_EQ(assistent->BubbleFocusColor(), 0x80000008u);
    EXPECT_DOUBLE_EQ(assistent->AssistCloseSleep(), 2.5);
    EXPECT_EQ(label->Style(), VelmoraHintbox::laTop);
    delete again;
}

TEST_F(DesignerCore, TaskMenuEditsColoursAndStylesAsUndoableChanges)
{
    Load(QString::fromLatin1(designer_test::kForm));
    auto* bubble = Find<HelpBubble>("Bubble");
    ASSERT_NE(bubble, nullptr);
    auto* menu = qt_extension<QDesignerTaskMenuExtension*>(Core()->extensionManager(), bubble);
    ASSERT_NE(menu, nullptr);
    // The preferred edit action opens the control's settings dialog, a modal dialog handled by the
    // callback below.
    QAction* settings = menu->preferredEditAction();
    ASSERT_NE(settings, nullptr);

    QStringList colours;
    // The callback is given the dialog the next trigger opens and must close it, here with OK, so
    // that trigger can return.
    designer_test::OnNextModal([&](QWidget* dialog) {
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
            colours << edit->objectName() + QLatin1Char('=') + edit->text();
        auto* back = dialog->findChild<QLineEdit*>(QStringLiteral("BackColor"));
        auto* style = dialog->findChild<QComboBox*>(QStringLiteral("Style"));
        // If either field is missing, OK is still clicked unchanged, and the checks below fail.
        if (back && style) {
            back->setText(QStringLiteral("0x0000FF00"));
            // Emitting editingFinished makes the dialog take the typed text, as when a user leaves
            // the field.
            emit back->editingFinished();
            style->setCurrentIndex(style->findText(QStringLiteral("buLeftTop")));
        }
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    settings->trigger();
    // Sorted so the comparison does not depend on the order in which the dialog's children are
    // found.
    colours.sort();
    EXPECT_EQ(colours, QStringList({QStringLiteral("BackColor=0x00FFFFFF"), QStringLiteral("RectangleColor=0x00000000")}));
    EXPECT_EQ(bubble->BackColor(), 0x0000FF00u);
    EXPECT_EQ(bubble->Style(), VelmoraHintbox::buLeftTop);
    QMap<QString, QString> saved = Saved(QStringLiteral("Bubble"));
    // 0x0000FF00 is saved in decimal, 65280.
    EXPECT_EQ(saved.value(QStringLiteral("BackColor")), QStringLiteral("65280"));
    // Saved by name, as Designer saves every enumeration.
    EXPECT_EQ(saved.value(QStringLiteral("Style")), QStringLiteral("VelmoraHintbox::buLeftTop"));

    // Back to the default colour through the dialog: no longer saved.
    designer_test::OnNextModal([&](QWidget* dialog) {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Default"))
                b->click();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    settings->trigger();
    EXPECT_EQ(bubble->BackColor(), 0x00C0FFFFu);
    // The colour now equals its default, 0x00C0FFFF, so the form no longer saves it.
    EXPECT_FALSE(Saved(QStringLiteral("Bubble")).contains(QStringLiteral("BackColor")));

    // The dialog's change went onto the undo stack, so undo brings back the colour set through the
    // first dialog.
    form->commandHistory()->undo();
    EXPECT_EQ(bubble->BackColor(), 0x0000FF00u);
}

TEST_F(DesignerCore, TaskMenuShowsTheDesignersAboutBox)
{
    Load(QString::fromLatin1(designer_test::kForm));
    for (const char* name : {"HelpAssistent1", "Bubble", "HelpButton1", "HelpLabel1"}) {
        SCOPED_TRACE(name);
        QWidget* control = Find<QWidget>(name);
        ASSERT_NE(control, nullptr);
        auto* menu = qt_extension<QDesignerTaskMenuExtension*>(Core()->extensionManager(), control);
        ASSERT_NE(menu, nullptr);
        QAction* about = nullptr;
        // Looks for the action by the start of its text; if several match, the last one is used.
        for (QAction* a : menu->taskActions())
            if (a->text().startsWith(QStringLiteral("About")))
                about = a;
        ASSERT_NE(about, nullptr);
        QString shown;
        designer_test::OnNextModal([&](QWidget* dialog) {
            shown = dialog->objectName();
            // Closing the dialog ends its modal loop, so the trigger below can return.
            dialog->close();
        });
        about->trigger(); // returns when the dialog has closed
        EXPECT_EQ(shown, QStringLiteral("dlgAbout"));
    }
}
