// SPDX-License-Identifier: MIT
// The assistant control's settings: defaults, setter rules, what reaches an open window,
// persistence with the host form, the fixed size, and the factory of the public controls.
#include "assistant_support.h"

#include "controls/controlfactory.h"
#include "controls/bubble/helpbutton.h"
#include "controls/bubble/helplabel.h"
#include "controls/window/frmassi.h"
#include "platform/error.h"
#include "platform/propertybag.h"
#include "platform/screen.h"
#include "tests/support/testing.h"

#include <QApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace VelmoraHintbox;
using assistant_test::CloseSharedWindows;

namespace {

// Each test gets a host form with an 11-point font and a new control on it. The logical DPI is
// fixed at 96 while the test runs, so pixel and twip sizes are predictable.
class AssistantSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Screen::OverrideLogicalDpi(96);
        host.setObjectName(QStringLiteral("HostForm"));
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSize(11);
        host.setFont(f);
        // The host form is passed as the parent, and no test deletes this pointer itself.
        a = new HelpAssistent(&host);
    }
    void TearDown() override
    {
        CloseSharedWindows();
        // Set back to 0 after the shared windows are closed, so the 96 set in SetUp is not left
        // behind for later tests.
        platform::Screen::OverrideLogicalDpi(0);
    }

    platform::Form host;
    HelpAssistent* a = nullptr;
};

} // namespace

TEST_F(AssistantSettings, ANewControlHasTheDefaults)
{
    EXPECT_EQ(a->AssistTitle(), QStringLiteral("DiveVud"));
    // The three fonts default to the host form's font, which is why SetUp gives the host a
    // distinct font before creating the control.
    EXPECT_EQ(a->AssistTitleFont(), host.font()); // the host form's font
    EXPECT_EQ(a->BubbleFont(), host.font());
    EXPECT_EQ(a->BubbleBtn2Font(), host.font());
    EXPECT_EQ(a->AssistOpenAnimation(), anNo);
    EXPECT_EQ(a->AssistOpenDirection(), diMidCenter);
    EXPECT_EQ(a->AssistCloseDirection(), diMidCenter);
    EXPECT_EQ(a->AssistOpenObject(), nullptr);
    EXPECT_EQ(a->AssistCloseSleep(), 0.0);
    EXPECT_TRUE(a->MoveAnimation());
    EXPECT_TRUE(a->MoveOnlyDesktop());
    EXPECT_TRUE(a->BubbleAnimation());
    EXPECT_EQ(a->BubbleAnimationSteps(), 10);
    EXPECT_EQ(a->BubbleAnimationRadiusX(), 150);
    EXPECT_EQ(a->BubbleAnimationRadiusY(), 150);
    EXPECT_EQ(a->BubbleBackColor(), 0xC0FFFFu);
    EXPECT_EQ(a->BubbleIcon(), msNone);
    EXPECT_EQ(a->BubbleButtons(), meOne);
    EXPECT_EQ(a->BubbleDefaultButton(), meOne);
    EXPECT_EQ(a->BubbleBtn1Caption(), QStringLiteral("Ok"));
    EXPECT_EQ(a->BubbleBtn2Caption(), QStringLiteral("No"));
    EXPECT_EQ(a->BubbleBtn3Caption(), QStringLiteral("Cancel"));
    EXPECT_EQ(a->BubbleBtn3Color(), 0xC0FFFFu);
    EXPECT_EQ(a->BubbleBtn1Aligment(), alToMiddle);
    // Reachable by name as well.
    EXPECT_EQ(a->property("AssistTitle").toString(), QStringLiteral("DiveVud"));
    // meOne reads as 1 through the property system.
    EXPECT_EQ(a->property("BubbleButtons").toInt(), 1);
}

TEST_F(AssistantSettings, SetterRules)
{
    // The spy counts change notifications, so the test can show which setter calls mark the
    // control changed.
    QSignalSpy changed(a, &HelpAssistent::PropertyChanged);
    a->setAssistCloseSleep(5);
    EXPECT_EQ(a->AssistCloseSleep(), 5.0);
    // These three values are refused without an error and leave 5 in place. Elsewhere 2.5 and 0.1
    // are accepted.
    for (double refused : {5.5, -1.0, std::nan("")}) {
        a->setAssistCloseSleep(refused);
        EXPECT_EQ(a->AssistCloseSleep(), 5.0) << refused;
    }
    EXPECT_EQ(changed.count(), 1); // refused values mark nothing

    a->setBubbleButtons(meTree);
    a->setBubbleDefaultButton(meTree);
    EXPECT_EQ(a->BubbleDefaultButton(), meTree);
    changed.clear();
    // Cutting three buttons to two drops a default of three back to meOne. This emits two
    // notifications, the button count first.
    a->setBubbleButtons(meTwo); // the default button no longer exists
    EXPECT_EQ(a->BubbleDefaultButton(), meOne);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].toString(), QStringLiteral("BubbleButtons"));
    EXPECT_EQ(changed[1][0].toString(), QStringLiteral("BubbleDefaultButton"));
    // A default above the current button count is ignored silently.
    a->setBubbleDefaultButton(meTree);
    EXPECT_EQ(a->BubbleDefaultButton(), meOne);

    // Enumerations take any number; the 16-bit zoom steps keep their range.
    a->setBubbleIcon(static_cast<MessageIcons>(77));
    EXPECT_EQ(static_cast<int>(a->BubbleIcon()), 77);
    // 32767 is the largest value a signed 16-bit number holds. 32768 throws and leaves the stored
    // value unchanged.
    a->setBubbleAnimationSteps(32767);
    EXPECT_THROW(a->setBubbleAnimationSteps(32768), platform::Error);
    EXPECT_EQ(a->BubbleAnimationSteps(), 32767);
}

TEST_F(AssistantSettings, TitleAndZoomReachAnOpenWindowAsTheySay)
{
    a->setBubbleAnimationSteps(4);
    // Zoom steps are copied into the window when it opens, so setting them first makes the window
    // show 4.
    ASSERT_TRUE(a->AssistOpen(&host, 1500, 1500));
    hbctl::frmAssi* w = hbctl::frmAssi::Existing();
    EXPECT_EQ(w->BubbleAniSteps(), 4); // copied on opening

    QFont big(QStringLiteral("DejaVu Serif"));
    big.setPointSize(16);
    a->setAssistTitleFont(big);
    // A new title font reaches the open window only when the title is set again. Then the title
    // and its font arrive together.
    EXPECT_NE(w->TitelFont(), big); // only with the next title
    a->setAssistTitle(QStringLiteral("Helper"));
    EXPECT_EQ(w->Titel(), QStringLiteral("Helper"));
    EXPECT_EQ(w->TitelFont(), big);

    // Any zoom setting copies all five.
    w->setBubbleAniRadiusY(1);
    w->setBubbleAnimation(true);
    a->setBubbleAnimation(false);
    a->setBubbleAnimationLineColor(0xFF);
    EXPECT_FALSE(w->BubbleAnimation());
    EXPECT_EQ(w->BubbleAniRadiusY(), 150);
    EXPECT_EQ(w->BubbleAniLineColor(), 0xFFu);
    a->setBubbleAnimationRadiusX(333);
    EXPECT_EQ(w->BubbleAniRadiusX(), 333);
}

// Position, size and state read 0 or false while no window exists, and again after closing.
TEST_F(AssistantSettings, GeometryAndStateReadZeroWithoutAWindow)
{
    EXPECT_FALSE(a->AssistVisible());
    EXPECT_FALSE(a->AssistModal());
    EXPECT_EQ(a->AssistLeft(), 0.0f);
    EXPECT_EQ(a->AssistHeight(), 0.0f);
    // Move animation is off, so the window is placed at 3000/1500 at once and reads back exactly.
    a->setMoveAnimation(false);
    ASSERT_TRUE(a->AssistOpen(&host, 3000, 1500));
    EXPECT_TRUE(a->AssistVisible());
    EXPECT_EQ(a->AssistLeft(), 3000.0f);
    EXPECT_EQ(a->AssistTop(), 1500.0f);
    EXPECT_GT(a->AssistWidth(), 0.0f);
    EXPECT_GT(a->AssistHeight(), 0.0f);
    EXPECT_TRUE(a->AssistClose());
    EXPECT_FALSE(a->AssistVisible());
    EXPECT_EQ(a->AssistTop(), 0.0f);
    EXPECT_EQ(a->AssistWidth(), 0.0f);
}

TEST_F(AssistantSettings, KeepsItsSizeOnTheHostForm)
{
    // 480 twips each way. At 96 DPI, with 15 twips per pixel, that is 32 pixels.
    const QSize fixed(platform::Screen::ToPixelsX(480), platform::Screen::ToPixelsY(480));
    EXPECT_EQ(a->size(), fixed);
    // Every resize is undone, and the control keeps its fixed size.
    for (QSize asked : {QSize(10, 10), QSize(200, 50), QSize(32, 90)}) {
        a->resize(asked);
        EXPECT_EQ(a->size(), fixed);
    }
}

TEST_F(AssistantSettings, AnUntouchedControlStoresOnlyItsFontsAndAnEmptyStoreGivesTheDefaults)
{
    platform::PropertyBag bag;
    a->WriteProperties(bag);
    // An untouched control writes only its five fonts. Every other setting still holds its
    // default.
    EXPECT_EQ(bag.Keys(), (QStringList{"AssistTitleFont", "BubbleFont", "BubbleBtn1Font", "BubbleBtn2Font", "BubbleBtn3Font"}));

    HelpAssistent other(&host);
    other.setAssistTitle(QStringLiteral("x"));
    other.setBubbleButtons(meTree);
    other.setAssistCloseSleep(3);
    // Reading an empty store resets settings changed since creation to their defaults. Writing
    // afterwards then gives the same store as an untouched control.
    other.ReadProperties(platform::PropertyBag());
    platform::PropertyBag again;
    other.WriteProperties(again);
    EXPECT_EQ(again, bag);
    EXPECT_EQ(other.AssistTitle(), QStringLiteral("DiveVud"));
    EXPECT_EQ(other.AssistCloseSleep(), 0.0);
}

// Every setting is moved off its default so that all 39 keys are written, in a fixed order that
// puts BubbleDefaultButton before BubbleButtons. The values then survive a JSON round trip into a
// new control.
TEST_F(AssistantSettings, EveryKeyIsSavedInOrderAndReadBack)
{
    QFont f1(QStringLiteral("DejaVu Serif"));
    f1.setPointSize(9);
    f1.setBold(true);
    QFont f2 = f1;
    f2.setItalic(true);
    a->setAssistTitleFont(f1);
    a->setAssistOpenAnimation(anTray);
    a->setAssistOpenDirection(diTopRight);
    a->setAssistCloseAnimation(anMousePointer);
    a->setAssistCloseDirection(diBottomLeft);
    a->setAssistCloseSleep(2.5);
    a->setMoveAnimation(false);
    a->setMoveOnlyDesktop(false);
    a->setBubbleAnimation(false);
    a->setBubbleAnimationSteps(7);
    a->setBubbleAnimationRadiusX(90);
    a->setBubbleAnimationRadiusY(-20);
    // The high bit is set, so the colour is stored as a signed 32-bit int with the same bits and
    // read back as the same unsigned value.
    a->setBubbleAnimationLineColor(0x80000005);
    a->setAssistTitle(QStringLiteral("Titel"));
    a->setBubbleRectangleColor(0x112233);
    a->setBubbleFont(f2);
    a->setBubbleFontColor(0x445566);
    a->setBubbleLineColor(0x778899);
    a->setBubbleIcon(msQuestions);
    a->setBubbleBackColor(0xFFFFFF);
    a->setBubbleButtons(meTree);
    a->setBubbleDefaultButton(meTwo);
    a->setBubbleFocusColor(0xFF);
    a->setBubbleBtn1Caption(QStringLiteral("|Yes"));
    a->setBubbleBtn2Caption(QStringLiteral("N|o"));
    a->setBubbleBtn3Caption(QStringLiteral("|Later"));
    a->setBubbleBtn1Font(f2);
    a->setBubbleBtn2Font(f1);
    a->setBubbleBtn3Font(f2);
    a->setBubbleBtn1FontColor(1);
    a->setBubbleBtn2FontColor(2);
    a->setBubbleBtn3FontColor(3);
    a->setBubbleBtn1Color(4);
    a->setBubbleBtn2Color(5);
    a->setBubbleBtn3Color(6);
    a->setBubbleBtn1Aligment(alToLeft);
    a->setBubbleBtn2Aligment(alToRight);
    a->setBubbleBtn3Aligment(alToLeft);
    a->setIdleSeconds(45);

    platform::PropertyBag bag;
    a->WriteProperties(bag);
    const QStringList order = {
        "AssistTitleFont", "AssistOpenAnimation", "AssistOpenDirection", "AssistCloseAnimation", "AssistCloseDirection",
        "AssistCloseSleep", "MoveAnimation", "MoveOnlyDesktop", "BubbleAnimation", "BubbleAnimationSteps",
        "BubbleAnimationRadiusX", "BubbleAnimationRadiusY", "BubbleAnimationLineColor", "AssistTitle",
        "BubbleRectangleColor", "BubbleFont", "BubbleFontColor", "BubbleLineColor", "BubbleIcon", "BubbleBackColor",
        "BubbleDefaultButton", "BubbleFocusColor", "BubbleButtons", "BubbleBtn1Caption", "BubbleBtn2Caption",
        "BubbleBtn3Caption", "BubbleBtn1Font", "BubbleBtn2Font", "BubbleBtn3Font", "BubbleBtn1FontColor",
        "BubbleBtn2FontColor", "BubbleBtn3FontColor", "BubbleBtn1Color", "BubbleBtn2Color", "BubbleBtn3Color",
        "BubbleBtn1Aligment", "BubbleBtn2Aligment", "BubbleBtn3Aligment", "IdleSeconds"};
    EXPECT_EQ(bag.Keys(), order);
    // Value kinds: a double, Booleans, a 16-bit number, 32-bit numbers (colours as stored bits).
    EXPECT_EQ(bag.ReadProperty("AssistCloseSleep").metaType().id(), QMetaType::Double);
    EXPECT_EQ(bag.ReadProperty("MoveAnimation").metaType().id(), QMetaType::Bool);
    EXPECT_EQ(bag.ReadProperty("BubbleAnimationSteps").metaType().id(), QMetaType::Short);
    EXPECT_EQ(bag.ReadProperty("BubbleAnimationLineColor").metaType().id(), QMetaType::Int);
    EXPECT_EQ(bag.ReadProperty("BubbleAnimationLineColor").toInt(), static_cast<int>(0x80000005u));

    // Through the disk format and into a fresh control.
    platform::PropertyBag loaded;
    // Round trip through JSON. The rewritten JSON must match byte for byte.
    ASSERT_TRUE(loaded.FromJson(bag.ToJson()));
    HelpAssistent b(&host);
    b.ReadProperties(loaded);
    platform::PropertyBag again;
    b.WriteProperties(again);
    EXPECT_EQ(again.ToJson(), bag.ToJson());
    EXPECT_EQ(b.BubbleAnimationLineColor(), 0x80000005u);
    EXPECT_EQ(b.BubbleAnimationRadiusY(), -20);
    EXPECT_EQ(b.BubbleDefaultButton(), meTwo);
    EXPECT_EQ(b.BubbleFont(), f2);
    EXPECT_EQ(b.IdleSeconds(), 45);
    EXPECT_EQ(b.BubbleBtn2Caption(), QStringLiteral("N|o"));
    EXPECT_EQ(b.AssistCloseSleep(), 2.5);
}

// Reading applies stored values directly. It skips the setter rules, copies nothing to an open
// window and sends no change notifications.
TEST_F(AssistantSettings, ReadingTakesStoredValuesWithoutTheSettersRules)
{
    platform::PropertyBag bag;
    bag.WriteProperty("AssistCloseSleep", 9.0, 0.0);
    // A default of 3 is kept although only one button is set, which the setter would refuse.
    bag.WriteProperty("BubbleDefaultButton", 3, 1); // more than the one button
    bag.WriteProperty("AssistTitle", QStringLiteral("Stored"), QStringLiteral("DiveVud"));
    ASSERT_TRUE(a->AssistOpen(&host, 0, 0));
    QSignalSpy changed(a, &HelpAssistent::PropertyChanged);
    a->ReadProperties(bag);
    EXPECT_EQ(a->AssistCloseSleep(), 9.0);
    EXPECT_EQ(a->BubbleDefaultButton(), meTree);
    EXPECT_EQ(hbctl::frmAssi::Existing()->Titel(), QStringLiteral("DiveVud")); // nothing copied
    EXPECT_EQ(changed.count(), 0);
    // Otherwise the 9-second close sleep read above would apply when TearDown closes the window.
    a->setAssistCloseSleep(0); // the teardown closes the window without a pause
}

// The factory knows exactly four names, each the class name with the "VelmoraHintbox." prefix.
// Each created control is parented to the given widget.
TEST(ControlFactory, CreatesTheFourPublicControlsByClassName)
{
    QWidget host;
    const QStringList names = VelmoraHintbox::ControlClassNames();
    ASSERT_EQ(names.size(), 4);
    const char* classes[] = {"HelpAssistent", "HelpBubble", "HelpButton", "HelpLabel"};
    for (int i = 0; i < 4; ++i) {
        QWidget* w = VelmoraHintbox::CreateControl(names[i], &host);
        ASSERT_NE(w, nullptr) << names[i].toStdString();
        EXPECT_STREQ(w->metaObject()->className(), classes[i]);
        EXPECT_EQ(w->parentWidget(), &host);
        EXPECT_EQ(names[i], QStringLiteral("VelmoraHintbox.") + QLatin1String(classes[i]));
    }
    // Lookup ignores case. Without a parent the caller owns the control, so a unique_ptr deletes
    // it.
    std::unique_ptr<QWidget> anyCase(VelmoraHintbox::CreateControl(QStringLiteral("velmorahintbox.helplabel")));
    EXPECT_NE(qobject_cast<HelpLabel*>(anyCase.get()), nullptr);
    // An unknown class, or a known class without the prefix, gives nullptr.
    EXPECT_EQ(VelmoraHintbox::CreateControl(QStringLiteral("VelmoraHintbox.HelpWindow")), nullptr);
    EXPECT_EQ(VelmoraHintbox::CreateControl(QStringLiteral("HelpButton")), nullptr);
}

TEST_F(AssistantSettings, ShowAboutBoxBlocksUntilTheDialogCloses)
{
    // Finds the about dialog by its object name among the visible top-level widgets.
    auto shownDialog = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("dlgAboutrun") && w->isVisible())
                return w;
        return static_cast<QWidget*>(nullptr);
    };
    // Two rounds show the dialog can be opened again after it has closed.
    for (int round = 0; round < 2; ++round) {
        bool closed = false;
        // The When is registered before ShowAboutBox because that call blocks. The flag records
        // that the closing action actually ran.
        assistant_test::When([&] { return shownDialog() != nullptr; },
                             [&] {
                                 closed = true;
                                 shownDialog()->close();
                             },
                             &host);
        a->ShowAboutBox(); // returns only when the dialog has closed
        EXPECT_TRUE(closed) << round;
        EXPECT_EQ(shownDialog(), nullptr) << round;
    }
    // Reachable by name, as a host's designer calls it.
    EXPECT_GE(a->metaObject()->indexOfMethod("ShowAboutBox()"), 0);
}
