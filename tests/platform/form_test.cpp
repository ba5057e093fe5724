// SPDX-License-Identifier: MIT
#include "platform/events.h"
#include "platform/form.h"
#include "platform/screen.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A form that writes what happens to it into a log.
class LogForm : public Form {
public:
    // Tests the form life cycle: loading, unloading with cancellation, showing, closing, twip
    // geometry, activation, modal showing and owners. LogForm records each overridden hook and
    // each signal in a shared string list, so a test can compare the whole sequence; the tests
    // expect a hook to run before its matching signal. An unload can be cancelled from inside
    // OnUnload through refuse_, or from the Unloading handler through refuseOutside_, which a test
    // can flip between calls.
    explicit LogForm(QStringList* log, bool refuse = false) : log_(log), refuse_(refuse)
    {
        connect(this, &Form::Loaded, [this] { log_->append(QStringLiteral("Loaded")); });
        connect(this, &Form::Unloading, [this](bool& cancel) {
            log_->append(QStringLiteral("Unloading"));
            if (refuseOutside_)
                cancel = true;
        });
        connect(this, &Form::Unloaded, [this] { log_->append(QStringLiteral("Unloaded")); });
    }
    // Read by the Unloading handler on every unload, so a test can make that handler refuse and
    // later allow.
    bool refuseOutside_ = false;

protected:
    void OnLoad() override { log_->append(QStringLiteral("OnLoad")); }
    // refuse_ is fixed at construction, so a form built with it set cancels every unload from
    // inside this hook.
    void OnUnload(bool& cancel) override
    {
        log_->append(QStringLiteral("OnUnload"));
        cancel = refuse_;
    }

private:
    QStringList* log_;
    bool refuse_;
};

} // namespace

TEST(Form, LoadAndUnloadRaiseTheirEventsInOrder)
{
    QStringList log;
    LogForm f(&log);
    EXPECT_FALSE(Forms::Contains(&f));
    f.Load();
    f.Load(); // loading a loaded form does nothing
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_TRUE(Forms::Contains(&f));
    EXPECT_TRUE(f.Unload());
    EXPECT_FALSE(Forms::Contains(&f));
    EXPECT_TRUE(f.Unload()); // not loaded: nothing happens
    // One entry per event: the second Load and the second Unload added nothing.
    EXPECT_EQ(log, (QStringList{"OnLoad", "Loaded", "OnUnload", "Unloading", "Unloaded"}));
}

TEST(Form, CancelledUnloadKeepsTheFormLoadedAndVisible)
{
    QStringList log;
    LogForm f(&log);
    f.Show();
    f.refuseOutside_ = true;
    // Cancelled by the Unloading handler, so Unload returns false, the form stays shown and
    // Unloaded is never logged.
    EXPECT_FALSE(f.Unload());
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(log.last(), QStringLiteral("Unloading"));
    f.refuseOutside_ = false;
    EXPECT_TRUE(f.Unload());
    EXPECT_FALSE(f.isVisible());
}

TEST(Form, ShowingLoadsFirstAndCloseIsAnUnloadRequest)
{
    QStringList log;
    LogForm f(&log, /*refuse=*/true);
    f.setVisible(true);
    // setVisible alone must load the form before it appears, so OnLoad heads the log.
    EXPECT_EQ(log.first(), QStringLiteral("OnLoad"));
    f.close(); // refused by the form's own handler
    // close went through OnUnload, whose refusal keeps the form both loaded and visible.
    EXPECT_TRUE(f.IsLoaded());
    EXPECT_TRUE(f.isVisible());
}

TEST(Form, AnUnloadRequestDuringUnloadHasNoFurtherEffect)
{
    QStringList log;
    LogForm f(&log);
    f.Load();
    bool inner = true;
    // A request made from inside the Unloading handler returns false, while the outer Unload
    // finishes and raises Unloaded once.
    QObject::connect(&f, &Form::Unloading, [&](bool&) { inner = f.Unload(); });
    EXPECT_TRUE(f.Unload());
    EXPECT_FALSE(inner);
    EXPECT_EQ(log.count(QStringLiteral("Unloaded")), 1);
}

TEST(Form, DeletingAFormInsideItsUnloadHandlerIsSafe)
{
    QStringList log;
    auto* f = new LogForm(&log);
    f->Load();
    // The form is deleted in the middle of its own unload; Unload is still expected to return true
    // and the form to be gone from Forms.
    QObject::connect(f, &Form::Unloading, [f](bool&) { delete f; });
    EXPECT_TRUE(f->Unload());
    EXPECT_EQ(Forms::Count(), 0);
}

TEST(Form, GeometryIsInTwips)
{
    // At 96 DPI a pixel is 15 twips, so 3000 by 1500 twips is 200 by 100 pixels.
    Screen::OverrideLogicalDpi(96);
    Form f;
    f.setBorderStyle(Form::BorderStyle::None);
    f.Move(1500, 750, 3000, 1500);
    EXPECT_EQ(f.Left(), 1500);
    EXPECT_EQ(f.Top(), 750);
    EXPECT_EQ(f.Width(), 3000);
    EXPECT_EQ(f.Height(), 1500);
    EXPECT_EQ(f.size(), QSize(200, 100));
    f.setWidth(22.5 * 15); // 22.5 px rounds to 22
    EXPECT_EQ(f.width(), 22);
    // Set back at the end so the 96 DPI override does not reach later tests.
    Screen::OverrideLogicalDpi(0);
}

TEST(Form, ActivationRaisesActivate)
{
    Form f;
    int activations = 0;
    QObject::connect(&f, &Form::Activated, [&] { ++activations; });
    f.Show();
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    // Activation arrives through the event loop, so the test waits up to two seconds for the
    // signal.
    WaitUntil([&] { return activations > 0; }, 2000);
    EXPECT_GE(activations, 1);
}

TEST(Form, ShowModalReturnsWhenTheFormIsHidden)
{
    Form f;
    // Hides the form 20 ms after the modal loop starts; ShowModal returns then, and the form is
    // still loaded.
    QTimer::singleShot(20, &f, [&] { f.Hide(); });
    f.ShowModal();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(f.IsLoaded());
}

TEST(Form, OwnersAreRememberedAndGivenBack)
{
    Form owner, other, window;
    // SetOwner returns the owner it replaces, nullptr the first time.
    EXPECT_EQ(SetOwner(&window, &owner), nullptr);
    EXPECT_EQ(OwnerOf(&window), &owner);
    EXPECT_EQ(SetOwner(&window, &other), &owner);
    EXPECT_EQ(SetOwner(&window, nullptr), &other);
    {
        Form temporary;
        SetOwner(&window, &temporary);
    }
    EXPECT_EQ(OwnerOf(&window), nullptr); // a deleted owner is no owner
}
