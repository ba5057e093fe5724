// SPDX-License-Identifier: MIT
#include "controls/common/aboutbox.h"
#include "platform/commandbutton.h"
#include "platform/events.h"
#include "platform/label.h"
#include "platform/screen.h"
#include "platform/usermode.h"
#include "tests/support/testing.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace hbctl;

namespace {

// Acts on the About box once it is up: the call that shows it blocks until it closes.
void WhenShown(std::function<void(AboutDialog*)> act)
{
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AboutDialog*>(w); d && d->isVisible()) {
                act(d);
                return;
            }
        ADD_FAILURE() << "no About box shown";
    });
}

class Catcher : public QObject {
    Q_OBJECT
public slots:
    void open(const QUrl& url) { urls << url; }

public:
    QList<QUrl> urls;
};

} // namespace

// Each pass schedules its own WhenShown, because the single-shot callback fires once and the
// dialog is shown anew for each key.
TEST(AboutBox, RunTimeDialogShowsTheVersionAndClosesOnEveryKey)
{
    QWidget control;
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        QString version, name;
        WhenShown([&](AboutDialog* d) {
            // The snapshot and the readings come before the key press, since the key closes the
            // dialog.
            testing_support::Snapshot(d, QStringLiteral("about-run"));
            version = d->Ver->Caption();
            name = d->objectName();
            QTest::keyClick(d, static_cast<Qt::Key>(key));
        });
        ShowAboutBox(&control); // returns only when the dialog has closed
        // The dialog shown outside design mode carries the name "dlgAboutrun"; in design mode it
        // is "dlgAbout".
        EXPECT_EQ(name, QStringLiteral("dlgAboutrun"));
        EXPECT_EQ(version, QStringLiteral("Version  " HB_PROJECT_VERSION));
    }
    // After both passes no modal widget may be left, so neither key left the dialog open.
    EXPECT_FALSE(QApplication::activeModalWidget());
}

TEST(AboutBox, DesignerGetsTheLargerDialogAndOkCloses)
{
    QWidget control;
    // With the control in design mode the designer's dialog is shown instead of the run-time one.
    platform::SetDesignMode(&control, true);
    QString name;
    QSize size;
    WhenShown([&](AboutDialog* d) {
        testing_support::Snapshot(d, QStringLiteral("about-designer"));
        name = d->objectName();
        size = d->size();
        QTest::mouseClick(d->Command1, Qt::LeftButton);
    });
    ShowAboutBox(&control);
    EXPECT_EQ(name, QStringLiteral("dlgAbout"));
    // The width is compared in pixels against 7000 logical units converted by the screen.
    EXPECT_GT(size.width(), platform::Screen::ToPixelsX(7000));
}

TEST(AboutBox, LinksOpenTheMakersSiteAndMail)
{
    Catcher catcher;
    // Routes https and mailto links to the catcher instead of a browser or mail program; the slot
    // is found by its name "open".
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &catcher, "open");
    QWidget control;
    WhenShown([&](AboutDialog* d) {
        // Clicks land at (2, 2), inside each link label's own area.
        QTest::mouseClick(d->http, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseClick(d->Mail, Qt::LeftButton, {}, QPoint(2, 2));
        d->close(); // the close box
    });
    ShowAboutBox(&control);
    // The handlers are removed before the assertions, so an ASSERT that returns early does not
    // leave them pointing at the destroyed catcher.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0].toString(), QStringLiteral("https://www.velmora.example/hintbox"));
    EXPECT_EQ(catcher.urls[1].toString(), QStringLiteral("mailto:hintbox@velmora.example"));
    // A mailto URL's path is the bare address, without the scheme.
    EXPECT_EQ(catcher.urls[1].path(), QStringLiteral("hintbox@velmora.example"));
}

#include "aboutbox_test.moc"
