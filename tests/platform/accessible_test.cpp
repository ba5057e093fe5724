// SPDX-License-Identifier: MIT
// What assistive tools see of the toolkit's own widgets: the roles, names, states and
// actions of the Qt widgets they stand in for. (The events they raise reach a handler only
// with a screen reader on the bus: the accessibility end-to-end test checks them.)
#include "platform/accessible.h"
#include "platform/commandbutton.h"
#include "platform/events.h"
#include "platform/form.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/picturebox.h"

#include <QAccessible>
#include <QGroupBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// The result is null when no accessible interface exists; callers here mostly use it without
// checking.
QAccessibleInterface* Of(QObject* o) { return QAccessible::queryAccessibleInterface(o); }

// Returns true only when the first action name is the press action. A control without an action
// interface gives false.
bool HasPress(QObject* o)
{
    QAccessibleActionInterface* a = Of(o)->actionInterface();
    return a && a->actionNames().value(0) == QAccessibleActionInterface::pressAction();
}

} // namespace

TEST(Accessible, WidgetsReportTheRoleNameAndActionOfTheirQtCounterpart)
{
    QWidget window;
    window.resize(400, 300);
    auto* frame = new QGroupBox(QStringLiteral("Preview"), &window);
    frame->setGeometry(0, 0, 400, 300);

    auto* open = new CommandButton(frame);
    // The case table expects the name "Open & Run": single access-key marks are dropped and "&&"
    // becomes one "&".
    open->setCaption(QStringLiteral("&Open && Run"));
    auto* close = new CommandButton(frame);
    // This button has only a tooltip. The case expects it as the name with an empty description,
    // so the tooltip is not read twice.
    close->setGraphical(true);
    close->setToolTip(QStringLiteral("Close"));
    auto* help = new CommandButton(frame);
    help->setCaption(QStringLiteral("Help"));
    help->setToolTip(QStringLiteral("Opens the manual"));

    auto* lines = new Label(frame);
    // The mix of \r\n and a lone \r is expected to come out as \n line breaks in the name.
    lines->setCaption(QStringLiteral("first\r\nsecond\rthird"));
    auto* keyed = new Label(frame);
    // With mnemonics on, "&Name && title:" loses its marks. The label below has mnemonics off and
    // keeps "R&D" as it is.
    keyed->setUseMnemonic(true);
    keyed->setCaption(QStringLiteral("&Name && title:"));
    auto* plain = new Label(frame);
    plain->setCaption(QStringLiteral("R&D"));

    auto* tipped = new PictureBox(frame);
    tipped->setToolTip(QStringLiteral("Sprout waving"));
    // Without a tooltip, the picture is expected to take the title of the enclosing group box,
    // "Preview", as its name.
    auto* owned = new PictureBox(frame);
    auto* holder = new PictureBox(frame);
    // Giving the picture box a child control is what turns its expected role into Pane.
    new Label(holder);
    auto* image = new Image(frame);
    image->setAccessibleName(QStringLiteral("Logo"));
    image->setAccessibleDescription(QStringLiteral("The maker's logo"));

    struct Case {
        const char* what;
        QObject* object;
        QAccessible::Role role;
        QString name;
        QString description;
        bool press;
    };
    const Case cases[] = {
        {"caption without its access-key marks", open, QAccessible::Button, "Open & Run", "", true},
        {"a picture button named by its tooltip, read once", close, QAccessible::Button, "Close", "", true},
        {"a tooltip beside a caption describes", help, QAccessible::Button, "Help", "Opens the manual", true},
        {"a label's lines", lines, QAccessible::StaticText, "first\nsecond\nthird", "", false},
        {"access-key marks only where they are drawn as such", keyed, QAccessible::StaticText, "Name & title:", "", false},
        {"a label without access keys keeps its ampersand", plain, QAccessible::StaticText, "R&D", "", false},
        {"a picture named by its tooltip", tipped, QAccessible::Graphic, "Sprout waving", "", false},
        {"a picture without one is named by its owner", owned, QAccessible::Graphic, "Preview", "", false},
        {"a picture box that holds controls is a panel", holder, QAccessible::Pane, "", "", false},
        {"an image with the host's name", image, QAccessible::Graphic, "Logo", "The maker's logo", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QAccessibleInterface* i = Of(c.object);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->role(), c.role);
        // A panel is not named by the group box it stands in; Qt would name it so.
        if (c.role != QAccessible::Pane) {
            EXPECT_EQ(i->text(QAccessible::Name), c.name);
        }
        EXPECT_EQ(i->text(QAccessible::Description), c.description);
        EXPECT_EQ(HasPress(c.object), c.press);
        // Pictures describe themselves through the image interface, as Qt's do.
        EXPECT_EQ(i->imageInterface() != nullptr, c.role == QAccessible::Graphic);
    }
    EXPECT_EQ(Of(image)->imageInterface()->imageDescription(), QStringLiteral("The maker's logo"));
    EXPECT_EQ(Of(tipped)->imageInterface()->imageDescription(), QStringLiteral("Sprout waving"));
    // The only key binding listed for press is Space, in its native text.
    EXPECT_EQ(Of(open)->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
              QStringList{QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText)});
}

TEST(Accessible, FormsAreWindowsOrDialogsNamedByTheirTitle)
{
    Form plain;
    plain.setWindowTitle(QStringLiteral("Main"));
    Form fixed;
    // The border style alone turns the role into Dialog, even with no title and without the form
    // being shown.
    fixed.setBorderStyle(Form::BorderStyle::FixedDialog);
    Form modal;
    modal.setWindowModality(Qt::ApplicationModal); // as ShowModal leaves it while it waits
    plain.Show();
    EXPECT_EQ(Of(&plain)->role(), QAccessible::Window);
    EXPECT_EQ(Of(&plain)->text(QAccessible::Name), QStringLiteral("Main"));
    EXPECT_EQ(Of(&fixed)->role(), QAccessible::Dialog);
    EXPECT_EQ(Of(&modal)->role(), QAccessible::Dialog);
    // The modal state follows the window modality set above.
    EXPECT_TRUE(Of(&modal)->state().modal);
    EXPECT_FALSE(Of(&plain)->state().modal);
}

TEST(Accessible, ThePressActionClicksOnceWhenTheRequestHasBeenAnswered)
{
    QWidget window;
    auto* button = new CommandButton(&window);
    button->setCaption(QStringLiteral("Go"));
    window.show();
    QSignalSpy clicks(button, &Control::Click);
    QSignalSpy downs(button, &Control::MouseDown);
    // The request is queued, not performed at once, which is why the count below is still zero.
    Of(button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Not while the tool still waits for its reply: the click may close the window.
    EXPECT_EQ(clicks.count(), 0);
    // wait() spins the event loop for up to 2 s until the queued click arrives.
    EXPECT_TRUE(clicks.wait(2000));
    EXPECT_EQ(clicks.count(), 1);
    // A press as the Space key makes it, not a mouse button.
    EXPECT_EQ(downs.count(), 0);
}

TEST(Accessible, APressThatCannotHappenClicksNothing)
{
    struct Case {
        const char* what;
        // The button pointer is passed by reference, so a case can set it to null once the object
        // is gone.
        std::function<void(QWidget& window, CommandButton*& button)> after; // runs after the request
    };
    const Case cases[] = {
        {"disabled", [](QWidget&, CommandButton*& b) { b->setEnabled(false); }},
        {"hidden", [](QWidget&, CommandButton*& b) { b->hide(); }},
        {"deleted", [](QWidget&, CommandButton*& b) {
             // Nulling the pointer keeps anything later in the loop from using the deleted button.
             delete b;
             b = nullptr;
         }},
        {"its window deleted", [](QWidget& w, CommandButton*& b) {
             // Deleting "inner" also deletes the button, its child. The outer window stays alive
             // on the stack.
             b = nullptr;
             delete w.findChild<QWidget*>(QStringLiteral("inner"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        // The inner widget lets the last case delete the button's container without touching the
        // stack-allocated outer window.
        auto* inner = new QWidget(&window);
        inner->setObjectName(QStringLiteral("inner"));
        auto* button = new CommandButton(inner);
        window.show();
        int clicks = 0;
        // This connection is dropped automatically when the button is deleted.
        QObject::connect(button, &Control::Click, [&] { ++clicks; });
        Of(button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        c.after(window, button);
        // Events are processed for about 50 ms, so a queued click that was still going to happen
        // would have been delivered by now.
        platform::ProcessEventsFor(50);
        EXPECT_EQ(clicks, 0);
    }
    // A disabled button offers no press, as Qt's push button does.
    CommandButton off;
    off.setEnabled(false);
    EXPECT_FALSE(HasPress(&off));
    EXPECT_TRUE(Of(&off)->state().disabled);
}

TEST(Accessible, WhileAModalWindowIsUpOnlyItsButtonsArePressed)
{
    // As with the mouse: the other windows are blocked.
    QWidget main;
    auto* behind = new CommandButton(&main);
    main.show();
    Form dialog;
    auto* inside = new CommandButton(&dialog);
    dialog.setWindowModality(Qt::ApplicationModal); // as ShowModal shows it
    // With modality set before showing, the dialog blocks input to the main window.
    dialog.setVisible(true);
    QSignalSpy behindClicks(behind, &Control::Click);
    QSignalSpy insideClicks(inside, &Control::Click);
    Of(behind)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    Of(inside)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(insideClicks.wait(2000));
    EXPECT_EQ(behindClicks.count(), 0);
    // Unloading the dialog unblocks the main window, so the same request on the button behind now
    // clicks.
    dialog.Unload();
    Of(behind)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(behindClicks.wait(2000));
}

TEST(Accessible, AHandlerMayDeleteTheButtonItPressed)
{
    QWidget window;
    // The QPointer becomes null when the button is deleted, which lets the wait detect that the
    // handler ran.
    QPointer<CommandButton> button = new CommandButton(&window);
    window.show();
    // The handler deletes the sender while its own Click signal is still being emitted.
    QObject::connect(button.data(), &Control::Click, [&] { delete button.data(); });
    Of(button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // WaitUntil checks the condition repeatedly for up to 2 s.
    EXPECT_TRUE(platform::WaitUntil([&] { return button.isNull(); }, 2000));
}

TEST(Accessible, AControlMovedOutOfItsContainerIsNotShowing)
{
    QWidget window;
    window.resize(200, 100);
    auto* sink = new CommandButton(&window);
    // At x = -1000 the button lies entirely outside the 200x100 window, so it is expected to be
    // offscreen.
    sink->setGeometry(-1000, 0, 57, 25); // where the assistant window keeps its focus sink
    auto* shown = new CommandButton(&window);
    // The 57x25 button at (190, 90) overlaps the window's corner by 10x10 pixels, which is enough
    // to count as showing.
    shown->setGeometry(190, 90, 57, 25); // partly inside
    window.show();
    EXPECT_TRUE(Of(sink)->state().offscreen);
    EXPECT_FALSE(Of(shown)->state().offscreen);
}

TEST(Accessible, AmpersandsOfCaptions)
{
    struct Case {
        const char* caption;
        const char* text;
    };
    // Each "&&" becomes "&", and a lone "&" is dropped. For example, "a&&&b" gives "a&" from
    // "a&&", and then "&b" gives "b", so the result is "a&b". A trailing "&" is dropped, and the
    // empty caption stays empty.
    const Case cases[] = {{"&File", "File"}, {"Save && Exit", "Save & Exit"}, {"a&&&b", "a&b"},
                          {"end&", "end"},   {"&&", "&"},                     {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(a11y::WithoutAmpersands(QString::fromLatin1(c.caption)), QString::fromLatin1(c.text)) << c.caption;
}
