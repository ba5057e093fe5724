// SPDX-License-Identifier: MIT
// The Designer plugin without Designer: its widget-box entries, and a form loader at run
// time creating the controls through it with the settings of a saved form.
#include "designer_support.h"

#include "hbctl/helpassistent.h"
#include "hbctl/helpbubble.h"
#include "hbctl/helpbutton.h"
#include "hbctl/helplabel.h"
#include "hbctl/designmode.h"

#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <QtUiTools/QUiLoader>

#include <QBuffer>
#include <QDomDocument>
#include <QPluginLoader>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Finds the widget-box entry whose name() equals the given class name. It returns null in two
// cases: the plugin fails to load, which also records a non-fatal test failure with the loader's
// error, or no entry has that name. Callers therefore assert on the result before using it.
QDesignerCustomWidgetInterface* Control(const QString& name)
{
    // The loader is a function-local static, so the plugin is loaded at most once and every test
    // and every lookup shares the same instance and entries.
    static QPluginLoader loader(QStringLiteral(HB_DESIGNER_PLUGIN));
    // qobject_cast gives null both when instance() cannot load the plugin and when its root object
    // is not a widget collection.
    auto* collection = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(loader.instance());
    if (!collection) {
        ADD_FAILURE() << "plugin not loaded: " << loader.errorString().toStdString();
        return nullptr;
    }
    // This is a linear search over the collection, and the first entry with a matching name wins.
    for (QDesignerCustomWidgetInterface* c : collection->customWidgets())
        if (c->name() == name)
            return c;
    // No failure is recorded here, so a missing entry shows up as the caller's ASSERT_NE.
    return nullptr;
}

} // namespace

// Checks the metadata and the default XML of each of the four widget-box entries.
TEST(DesignerPlugin, WidgetBoxEntries)
{
    // Each row holds an entry's class name, its header, whether Designer lets controls be dropped
    // onto it, and the object name its default XML gives. Only the bubble's object name ("Bubble")
    // does not follow the class name plus "1".
    const struct {
        const char* name;
        const char* include;
        bool container;
        const char* objectName;
    } cases[] = {
        {"HelpAssistent", "hbctl/helpassistent.h", false, "HelpAssistent1"},
        {"HelpBubble", "hbctl/helpbubble.h", true, "Bubble"},
        {"HelpButton", "hbctl/helpbutton.h", false, "HelpButton1"},
        {"HelpLabel", "hbctl/helplabel.h", false, "HelpLabel1"},
    };
    for (const auto& c : cases) {
        // The loop runs all four entries in one test, so the trace tags each failure with the
        // entry it came from.
        SCOPED_TRACE(c.name);
        QDesignerCustomWidgetInterface* control = Control(QString::fromLatin1(c.name));
        // An ASSERT returns from the whole test, so a missing entry also skips the entries after
        // it.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->group(), QStringLiteral("Velmora Hintbox"));
        EXPECT_EQ(control->includeFile(), QString::fromLatin1(c.include));
        EXPECT_EQ(control->isContainer(), c.container);
        EXPECT_FALSE(control->icon().isNull());
        // A non-null icon can still render nothing. Asking for a 22x22 pixmap, as a widget box
        // would draw it, proves there is real image data.
        EXPECT_FALSE(control->icon().pixmap(22, 22).toImage().isNull());
        EXPECT_FALSE(control->toolTip().isEmpty());
        // The entry Designer places: the class, its first name, and no setting but geometry.
        QDomDocument dom;
        // setContent fails on malformed domXml(), and the assertion stops the case before the
        // element lookups run on an empty document.
        ASSERT_TRUE(dom.setContent(control->domXml()));
        // Only the first widget element directly under the root is read.
        const QDomElement widget = dom.documentElement().firstChildElement(QStringLiteral("widget"));
        EXPECT_EQ(widget.attribute(QStringLiteral("class")), QString::fromLatin1(c.name));
        EXPECT_EQ(widget.attribute(QStringLiteral("name")), QString::fromLatin1(c.objectName));
        // elementsByTagName searches all descendants, so a property nested anywhere under the
        // widget would also count against the single expected geometry setting.
        const QDomNodeList properties = widget.elementsByTagName(QStringLiteral("property"));
        ASSERT_EQ(properties.size(), 1);
        EXPECT_EQ(properties.at(0).toElement().attribute(QStringLiteral("name")), QStringLiteral("geometry"));
    }
}

TEST(DesignerPlugin, OutsideDesignerTheControlsAreInRunMode)
{
    for (const char* name : {"HelpAssistent", "HelpBubble", "HelpButton", "HelpLabel"}) {
        SCOPED_TRACE(name);
        QDesignerCustomWidgetInterface* control = Control(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr);
        ASSERT_FALSE(control->isInitialized()); // nobody but Designer initializes it
        // A null parent gives a top-level widget, which the unique_ptr owns and deletes at the end
        // of each iteration.
        std::unique_ptr<QWidget> w(control->createWidget(nullptr));
        ASSERT_NE(w, nullptr);
        // This is an exact C-string comparison of the created class with the entry's name.
        EXPECT_STREQ(w->metaObject()->className(), name);
        // UserMode is expected to be true for a widget created this way, outside Designer.
        EXPECT_TRUE(VelmoraHintbox::UserMode(w.get()));
        // No design-time mark comes along as a setting a form could save.
        EXPECT_TRUE(w->dynamicPropertyNames().isEmpty());
    }
}

TEST(DesignerPlugin, FormLoaderGivesTheControlsTheSavedSettings)
{
    QUiLoader loader;
    // Clearing the default plugin paths means the loader finds only the plugins in this directory.
    // The test therefore exercises the plugin built here, not one installed elsewhere.
    loader.clearPluginPaths();
    loader.addPluginPath(QStringLiteral(HB_DESIGNER_PLUGIN_DIR));
    // availableWidgets() lists the classes from loaded plugins, so this also proves that QUiLoader
    // picked up the plugin.
    for (const char* name : {"HelpAssistent", "HelpBubble", "HelpButton", "HelpLabel"})
        EXPECT_TRUE(loader.availableWidgets().contains(QString::fromLatin1(name))) << name;

    QByteArray ui(designer_test::kForm);
    QBuffer buffer(&ui);
    // The form is loaded without a parent and owns every control in it, so the unique_ptr deletes
    // the whole tree.
    std::unique_ptr<QWidget> form(loader.load(&buffer));
    ASSERT_NE(form, nullptr) << loader.errorString().toStdString();

    // findChild searches recursively, so controls nested inside the bubble are found from the form
    // as well.
    auto* assistent = form->findChild<HelpAssistent*>(QStringLiteral("HelpAssistent1"));
    ASSERT_NE(assistent, nullptr);
    EXPECT_TRUE(VelmoraHintbox::UserMode(assistent));
    EXPECT_EQ(assistent->AssistTitle(), QStringLiteral("Guide"));
    EXPECT_EQ(assistent->BubbleButtons(), VelmoraHintbox::meTree);
    EXPECT_EQ(assistent->AssistOpenAnimation(), VelmoraHintbox::anTray);
    EXPECT_EQ(assistent->BubbleBackColor(), 255u);
    // The form stores 2147483656, which equals 0x80000008 and lies above the signed int range. The
    // UInt setting must reach the control without being truncated.
    EXPECT_EQ(assistent->BubbleFocusColor(), 0x80000008u);
    EXPECT_DOUBLE_EQ(assistent->AssistCloseSleep(), 2.5);
    EXPECT_FALSE(assistent->MoveAnimation());
    EXPECT_EQ(assistent->BubbleAnimationSteps(), 7);
    EXPECT_EQ(assistent->BubbleBtn2Caption(), QStringLiteral("Nope"));
    // Untouched settings keep the control's defaults.
    EXPECT_EQ(assistent->BubbleBtn1Caption(), QStringLiteral("Ok"));
    // BubbleBtn1Caption and MoveOnlyDesktop do not appear in the form, so these values come from
    // the control's constructor.
    EXPECT_TRUE(assistent->MoveOnlyDesktop());

    auto* bubble = form->findChild<HelpBubble*>(QStringLiteral("Bubble"));
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->BackColor(), 0x00FFFFFFu);
    // The form stores Style as the plain number 3, not an enum name, so the loader has to turn
    // that integer into buBottomRight.
    EXPECT_EQ(bubble->Style(), VelmoraHintbox::buBottomRight);
    EXPECT_EQ(bubble->Radius(), 200);

    // The bubble is a container: the button and the label were placed on it.
    auto* button = form->findChild<HelpButton*>(QStringLiteral("HelpButton1"));
    ASSERT_NE(button, nullptr);
    // The parent is the bubble, not the form, because the saved form nests the button inside the
    // bubble's widget element.
    EXPECT_EQ(button->parentWidget(), bubble);
    // The leading "|" is expected to survive loading unchanged.
    EXPECT_EQ(button->Caption(), QStringLiteral("|Go on"));
    // The form's plain number 1 is expected to arrive as alToMiddle.
    EXPECT_EQ(button->Aligment(), VelmoraHintbox::alToMiddle);
    EXPECT_EQ(button->ButtonColor(), 0x0000FF00u);

    auto* label = form->findChild<HelpLabel*>(QStringLiteral("HelpLabel1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parentWidget(), bubble);
    EXPECT_EQ(label->Caption(), QStringLiteral("Read more"));
    // The form's plain number 2 is expected to arrive as laTop.
    EXPECT_EQ(label->Style(), VelmoraHintbox::laTop);
    EXPECT_EQ(label->FontColor(), 0x00FF0000u);
}
