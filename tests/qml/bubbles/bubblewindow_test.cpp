// SPDX-License-Identifier: MIT
// The Qt Quick bubble window as a user and a host meet it: what it shows, where, how it is
// answered, and that a host may delete it from its own handlers.
#include "qml/bubbles/bubblewindow.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

using hbqml::BubbleWindow;
using Kind = BubbleWindow::Kind;

// The fill colour given to every bubble, and the colour a grabbed pixel of the body is compared
// against.
const QColor kBack(200, 255, 200);

// Keeps what a test grabbed in $HB_SNAPSHOT_DIR, when that is set, for a person to look at.
void Snapshot(const QImage& image, const QString& name)
{
    // Nothing gets written unless the variable is set; each picture is saved as
    // qmlbubble_<name>.png in that directory.
    const QString dir = qEnvironmentVariable("HB_SNAPSHOT_DIR");
    if (!dir.isEmpty())
        image.save(dir + QStringLiteral("/qmlbubble_") + name + QStringLiteral(".png"));
}
// The outline colour passed to setLook.
const QColor kLine(0, 0, 160);

// Each test gets a new bubble with the same look, pointing at an 80 by 100 body. The bubble is
// destroyed when the test ends.
class BubbleWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bubble = std::make_unique<BubbleWindow>();
        bubble->setLook(kBack, kLine, Qt::black, QGuiApplication::font());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The body is centred on the middle of the available screen, with its top at the screen's
        // mid height, which leaves room for the bubble above it.
        body = QRect(screen.center() - QPoint(40, 0), QSize(80, 100));
        bubble->pointAt(body);
    }

    // Shows the bubble and waits until its window is exposed. Failures are recorded with EXPECT
    // and the window, or null, is returned, because a helper that returns a value cannot use
    // ASSERT.
    QQuickWindow* Show(Kind kind, const QString& text, const QStringList& buttons = {}, int defaultButton = 1,
                       const QString& icon = {})
    {
        bubble->show(kind, text, buttons, defaultButton, icon);
        QQuickWindow* w = bubble->window();
        EXPECT_NE(w, nullptr);
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        return w;
    }

    // The window's picture with its see-through pixels. (The software renderer grabs the
    // window without alpha; the bubble's root item covers the whole window.)
    QImage Grab() const
    {
        // grabToImage works asynchronously, so the image arrives through the ready signal. The
        // wait keeps the lambda's reference to the local image valid until then. ARGB32 keeps
        // qAlpha meaningful for the see-through pixels.
        QSharedPointer<QQuickItemGrabResult> result = Root()->grabToImage();
        if (!result)
            return QImage();
        QImage image;
        QObject::connect(result.data(), &QQuickItemGrabResult::ready, [&] { image = result->image(); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return !image.isNull(); }));
        return image.convertToFormat(QImage::Format_ARGB32);
    }

    // The bubble's root item is the first child of the content item; value(0) gives null when
    // there is none.
    QQuickItem* Root() const { return bubble->window()->contentItem()->childItems().value(0); }
    QQuickItem* Find(const char* name) const { return FindItem(Root(), QLatin1String(name)); }

    // Through the item tree: a Repeater's items are not the QObject children of its parent.
    static QQuickItem* FindItem(QQuickItem* in, QLatin1String name)
    {
        if (!in)
            return nullptr;
        if (in->objectName() == name)
            return in;
        for (QQuickItem* child : in->childItems())
            if (QQuickItem* found = FindItem(child, name))
                return found;
        return nullptr;
    }

    std::unique_ptr<BubbleWindow> bubble;
    QRect body;
};

// ---- look ---------------------------------------------------------------------------------

TEST_F(BubbleWindowTest, EachKindShowsItsBodyInsideTheOutlineAndItsTailAtTheBody)
{
    // Each kind is shown with the same text; only the message gets buttons.
    struct Case {
        Kind kind;
        QStringList buttons;
        const char* name;
    } cases[] = {
        {Kind::Speak, {}, "speak"},
        {Kind::Think, {}, "think"},
        {Kind::Message, {QStringLiteral("Ok"), QStringLiteral("Cancel")}, "message"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QQuickWindow* w = Show(c.kind, QStringLiteral("Hello, I am here to help."), c.buttons);
        ASSERT_NE(w, nullptr);
        const QImage image = Grab();
        // The grab is in device pixels, so the window's size is scaled by its pixel ratio before
        // the comparison.
        ASSERT_EQ(image.size(), w->size() * w->devicePixelRatio());
        Snapshot(image, c.name);
        // A point of the body left of the text, half-way down.
        EXPECT_EQ(image.pixelColor(4, image.height() / 2), kBack);
        // The corners are outside the rounded outline.
        for (const QPoint& corner : {QPoint(0, 0), QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1),
                                     QPoint(image.width() - 1, image.height() - 1)})
            EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
        // Above the body, never over it; its last row is the tail's tip, over the body.
        const QRect g = w->geometry();
        // The window ends on the row just above the body.
        EXPECT_EQ(g.bottom(), body.top() - 1);
        // Finds the first and last opaque pixels of the bottom row; together they are the tail's
        // tip, at most four pixels wide, and have to lie over the body's columns.
        int tipLeft = -1, tipRight = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, image.height() - 1)) == 0)
                continue;
            tipRight = x;
            if (tipLeft < 0)
                tipLeft = x;
        }
        ASSERT_GE(tipLeft, 0);
        EXPECT_LE(tipRight - tipLeft, 3);
        EXPECT_GE(g.left() + tipLeft, body.left());
        EXPECT_LE(g.left() + tipRight, body.right());
        // The window is shaped like the outline, for desktops without a compositor (the
        // offscreen platform has no shapes).
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            EXPECT_FALSE(w->mask().contains(QPoint(0, 0)));
            EXPECT_TRUE(w->mask().contains(QPoint(4, image.height() / 2)));
        }
        // Closed here so that the next case starts from a hidden bubble.
        bubble->close();
    }
}

TEST_F(BubbleWindowTest, ABodyAtTheTopOfTheScreenGetsTheBubbleBelowItWithTheTailUp)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The body is 5 pixels below the top of the screen, which leaves too little room above, so the
    // bubble goes below it.
    body = QRect(screen.center().x(), screen.top() + 5, 80, 100);
    bubble->pointAt(body);
    for (const Kind kind : {Kind::Speak, Kind::Message}) {
        QQuickWindow* w = Show(kind, QStringLiteral("Down here"), {QStringLiteral("Ok")});
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry().top(), body.bottom() + 1);
        const QImage image = Grab();
        Snapshot(image, kind == Kind::Speak ? QStringLiteral("speak_below") : QStringLiteral("message_below"));
        // When the bubble is below, the bottom row is plain outline with a transparent corner, and
        // the tip is somewhere in the first row.
        EXPECT_EQ(qAlpha(image.pixel(0, image.height() - 1)), 0);
        bool tipInFirstRow = false;
        for (int x = 0; x < image.width(); ++x)
            tipInFirstRow |= qAlpha(image.pixel(x, 0)) != 0;
        EXPECT_TRUE(tipInFirstRow);
        bubble->close();
    }
}

TEST_F(BubbleWindowTest, SpeakFillsInAsTheWordsComeAndShowsTheEndOfALongText)
{
    QQuickWindow* w = Show(Kind::Speak, QStringLiteral("Hello there, friend"));
    ASSERT_NE(w, nullptr);
    QQuickItem* text = Find("text");
    ASSERT_NE(text, nullptr);
    // setShownLength(5) shows "Hello"; with 11 the text and the window both grow.
    bubble->setShownLength(5);
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("Hello"));
    const int narrow = w->width();
    bubble->setShownLength(11);
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("Hello there"));
    EXPECT_GT(w->width(), narrow);
    // The window follows its content and keeps its tail at the body.
    EXPECT_EQ(w->geometry().bottom(), body.top() - 1);

    // The shown text is cut at its start to at most 281 characters, the leading ellipsis counted,
    // and it still ends with the text's end. The window stays no taller than the screen.
    const QString longText = QString(5000, QLatin1Char('x')) + QStringLiteral(" the end");
    Show(Kind::Speak, longText);
    const QString shown = text->property("text").toString();
    EXPECT_LE(shown.size(), 281);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("the end")));
    EXPECT_TRUE(shown.startsWith(QChar(0x2026)));
    EXPECT_LE(w->height(), QGuiApplication::primaryScreen()->availableGeometry().height());
}

TEST_F(BubbleWindowTest, HostTextIsPlainTextNeverMarkup)
{
    for (const Kind kind : {Kind::Speak, Kind::Think, Kind::Message}) {
        // The tags and the file address are shown as characters and never interpreted; textFormat
        // 0 is Text.PlainText.
        Show(kind, QStringLiteral("<b>bold</b> <img src=\"file:///etc/passwd\">"), {QStringLiteral("<i>Ok</i>")});
        QQuickItem* text = Find("text");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->property("textFormat").toInt(), 0) << "Text.PlainText";
        EXPECT_EQ(text->property("text").toString(), QStringLiteral("<b>bold</b> <img src=\"file:///etc/passwd\">"));
        // The tags take room as characters do.
        const double tagged = text->property("contentWidth").toDouble();
        Show(kind, QStringLiteral("bold"), {QStringLiteral("Ok")});
        // The tagged text has to be more than three times as wide as "bold" alone, which shows
        // that the tags are drawn as characters.
        EXPECT_GT(tagged, text->property("contentWidth").toDouble() * 3);
    }
    // A caption is styled text for its underline, with the host's text escaped in it.
    Show(Kind::Message, QStringLiteral("x"), {QStringLiteral("<i>Ok</i>")});
    // A button's caption is a separate item named "caption" inside the item "button1".
    QQuickItem* caption = FindItem(Find("button1"), QLatin1String("caption"));
    ASSERT_NE(caption, nullptr);
    // The caption is styled text, so the host's tags come back escaped and are drawn as
    // characters.
    EXPECT_EQ(caption->property("text").toString(), QStringLiteral("&lt;i&gt;Ok&lt;/i&gt;"));
    const double tagged = caption->property("contentWidth").toDouble();
    Show(Kind::Message, QStringLiteral("x"), {QStringLiteral("Ok")});
    EXPECT_GT(tagged, caption->property("contentWidth").toDouble() * 3);
}

TEST_F(BubbleWindowTest, AButtonUnderlinesItsAccessKeyAsTheWidgetButtonsDo)
{
    // The caption's picture, and where it is in it (in pixels of the picture).
    const auto caption = [this](const QString& text) {
        // Shows a message with one button and returns the grabbed picture together with the
        // caption's rectangle in picture pixels. The ratio of picture width to root width turns
        // item units into device pixels.
        Show(Kind::Message, QStringLiteral("Well?"), {text});
        QQuickItem* label = FindItem(Find("button1"), QLatin1String("caption"));
        EXPECT_NE(label, nullptr);
        if (!label)
            return std::pair<QImage, QRect>();
        const QImage image = Grab();
        const double ratio = image.width() / std::max(1.0, Root()->width());
        const QRectF area = label->mapRectToItem(Root(), QRectF(0, 0, label->width(), label->height()));
        return std::pair(image, QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect());
    };
    // The columns (in the caption, in pixels of the picture) of dark pixels that the plain
    // caption does not have: the underline.
    const auto [plain, plainArea] = caption(QStringLiteral("OK"));
    // Collects the columns, relative to the caption, of pixels that are dark (gray below 100) here
    // but not in the plain "OK" caption; that is, the underline. It returns (100000, -1) when
    // there is none. An equal area shows that the marker takes no room.
    const auto underlined = [&](const QString& text) {
        const auto [image, area] = caption(text);
        EXPECT_EQ(area, plainArea) << "the marker takes no room";
        int left = 100000, right = -1;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 100 && qGray(plain.pixel(x, y)) >= 100) {
                    left = std::min(left, x - area.left());
                    right = std::max(right, x - area.left());
                }
        Snapshot(image, QStringLiteral("caption") + QString::number(text.indexOf(QLatin1Char('|'))));
        return std::pair(left, right);
    };
    const double ratio = plain.width() / std::max(1.0, Root()->width());
    const QFontMetricsF fm(QGuiApplication::font());
    // The widths of "O" and "OK" in picture pixels give the span each letter covers; the checks
    // allow one pixel either way.
    const double o = fm.horizontalAdvance(QStringLiteral("O")) * ratio;
    const double ok = fm.horizontalAdvance(QStringLiteral("OK")) * ratio;
    const auto [firstLeft, firstRight] = underlined(QStringLiteral("|OK"));
    EXPECT_GE(firstRight - firstLeft, o / 2) << "the O is underlined";
    EXPECT_LE(firstRight, o + 1) << "and the K is not";
    const auto [secondLeft, secondRight] = underlined(QStringLiteral("O|K"));
    EXPECT_GE(secondRight - secondLeft, (ok - o) / 2) << "the K is underlined";
    EXPECT_GE(secondLeft, o - 1) << "and the O is not";
    EXPECT_LE(secondRight, ok + 1);
    // A marker at the end adds no dark pixels, so right stays at its start value of -1.
    EXPECT_EQ(underlined(QStringLiteral("OK|")).second, -1) << "a marker with no letter after it marks nothing";

    // A caption too long for any button ends in an ellipsis, inside its button.
    Show(Kind::Message, QStringLiteral("x"), {QStringLiteral("|") + QString(400, QLatin1Char('W'))});
    QQuickItem* label = FindItem(Find("button1"), QLatin1String("caption"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->property("text").toString().startsWith(QStringLiteral("<u>W</u>W")));
    EXPECT_TRUE(label->property("text").toString().endsWith(QChar(0x2026)));
    EXPECT_LE(label->property("contentWidth").toDouble(), label->width() + 1);
    EXPECT_LE(label->x() + label->width(), Find("button1")->width());
}

// ---- focus and answers --------------------------------------------------------------------

TEST_F(BubbleWindowTest, SpeakAndThinkLeaveTheFocusWithTheHostAMessageTakesIt)
{
    // An active host window, so the test can check that speak and think bubbles leave the focus
    // there.
    QQuickWindow host;
    host.resize(200, 100);
    host.show();
    host.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    for (const Kind kind : {Kind::Speak, Kind::Think}) {
        // Captions given with them are no buttons: nothing could answer them.
        QQuickWindow* w = Show(kind, QStringLiteral("Just saying"), {QStringLiteral("Ok")});
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Find("button1"), nullptr);
        // These flags let the window neither take the focus nor the mouse.
        EXPECT_TRUE(w->flags() & Qt::WindowDoesNotAcceptFocus);
        EXPECT_TRUE(w->flags() & Qt::WindowTransparentForInput);
        QCoreApplication::processEvents();
        EXPECT_EQ(QGuiApplication::focusWindow(), &host);
    }
    // A message does take the focus, and it gives it to the default button, here the second.
    QQuickWindow* w = Show(Kind::Message, QStringLiteral("Well?"), {QStringLiteral("Yes"), QStringLiteral("No")}, 2);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_EQ(w->activeFocusItem(), Find("button2"));
}

struct AnswerCase {
    const char* name;
    QStringList buttons;
    int defaultButton;
    // Each key carries its modifiers in its upper bits; a 0 clicks the button named by click
    // instead.
    std::vector<int> keys; // Qt::Key values with modifiers; 0 clicks the button named by `click`
    int click;
    // The button number the answer must carry; 0 means the keys must give no answer, so the
    // trailing Return answers with the default.
    int expected;
};

// Lets gtest print a failing case by its name.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AnswerTest : public BubbleWindowTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, IsAnsweredOnceWithTheButtonsNumber)
{
    const AnswerCase& c = GetParam();
    QQuickWindow* w = Show(Kind::Message, QStringLiteral("Shall we?"), c.buttons, c.defaultButton);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QSignalSpy answered(bubble.get(), &BubbleWindow::answered);
    QSignalSpy closed(bubble.get(), &BubbleWindow::closed);
    for (const int key : c.keys) {
        if (key != 0) {
            // Backtab is sent with Shift; every other key has its modifiers split from its
            // combined value.
            const Qt::KeyboardModifiers with = key == Qt::Key_Backtab ? Qt::ShiftModifier
                                             : Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask);
            QTest::keyClick(w, static_cast<Qt::Key>(key & ~Qt::KeyboardModifierMask), with);
            continue;
        }
        QQuickItem* button = Find(qPrintable(QStringLiteral("button%1").arg(c.click)));
        ASSERT_NE(button, nullptr);
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    // Whatever comes after the answer goes nowhere.
    QTest::keyClick(w, Qt::Key_Return);
    if (c.expected == 0) {
        QCoreApplication::processEvents();
        EXPECT_EQ(answered.count(), 1) << "only the last Return answers";
        EXPECT_EQ(answered.value(0).value(0).toInt(), c.defaultButton);
    } else {
        // The answer may arrive after the key is sent, so the spy waits for it unless it already
        // has it.
        ASSERT_TRUE(answered.count() > 0 || answered.wait());
        QCoreApplication::processEvents();
        ASSERT_EQ(answered.count(), 1);
        EXPECT_EQ(answered.at(0).at(0).toInt(), c.expected);
    }
    // An answer also closes the bubble: closed comes once, and both the bubble and its window are
    // hidden.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(bubble->isShown());
    EXPECT_FALSE(w->isVisible());
}

const QStringList kOkCancel{QStringLiteral("Ok"), QStringLiteral("Cancel")};
const QStringList kThree{QStringLiteral("Ok"), QStringLiteral("No"), QStringLiteral("Cancel")};
const QStringList kYesNo{QStringLiteral("Yes"), QStringLiteral("No")};

// A default of 3 wraps around to 1 with Tab, and a default of 7 past two buttons means the last.
// No buttons at all get a single one to answer with. N without Alt, and Alt with a key no button
// has, give no answer.
INSTANTIATE_TEST_SUITE_P(
    Keys, AnswerTest,
    ::testing::Values(AnswerCase{"EnterPressesTheDefault", kOkCancel, 1, {Qt::Key_Return}, 0, 1},
                      AnswerCase{"EnterPressesASecondDefault", kOkCancel, 2, {Qt::Key_Enter}, 0, 2},
                      AnswerCase{"SpacePressesTheFocused", kThree, 3, {Qt::Key_Space}, 0, 3},
                      AnswerCase{"EscapePressesCancel", kThree, 1, {Qt::Key_Escape}, 0, 3},
                      AnswerCase{"TabThenSpace", kThree, 1, {Qt::Key_Tab, Qt::Key_Space}, 0, 2},
                      AnswerCase{"TabWrapsAround", kThree, 3, {Qt::Key_Tab, Qt::Key_Return}, 0, 1},
                      AnswerCase{"BacktabGoesBack", kThree, 1, {Qt::Key_Backtab, Qt::Key_Return}, 0, 3},
                      AnswerCase{"RightArrow", kYesNo, 1, {Qt::Key_Right, Qt::Key_Return}, 0, 2},
                      AnswerCase{"LeftArrow", kYesNo, 2, {Qt::Key_Left, Qt::Key_Space}, 0, 1},
                      AnswerCase{"EscapeWithoutACancelButtonDoesNothing", kYesNo, 1, {Qt::Key_Escape}, 0, 0},
                      AnswerCase{"EscapeWithOneButton", {QStringLiteral("Ok")}, 1, {Qt::Key_Escape}, 0, 1},
                      AnswerCase{"NoButtonsGetOneToAnswerWith", {}, 1, {Qt::Key_Escape}, 0, 1},
                      AnswerCase{"ADefaultPastTheButtonsIsTheLast", kYesNo, 7, {Qt::Key_Return}, 0, 2},
                      AnswerCase{"AltAndTheAccessKey", {QStringLiteral("|Save"), QStringLiteral("Do|n't save")}, 1,
                                 {(Qt::AltModifier | Qt::Key_N).toCombined()}, 0, 2},
                      AnswerCase{"AnAccessKeyWithoutAltDoesNothing", {QStringLiteral("|Save"), QStringLiteral("Do|n't")}, 1,
                                 {Qt::Key_N, (Qt::AltModifier | Qt::Key_X).toCombined()}, 0, 0},
                      AnswerCase{"MouseClick", kThree, 1, {0}, 2, 2},
                      AnswerCase{"MouseClickOnTheLast", kThree, 2, {0}, 3, 3}),
    [](const ::testing::TestParamInfo<AnswerCase>& param) { return std::string(param.param.name); });

TEST_F(BubbleWindowTest, AnAnswerGivenToOneMessageNeverReachesTheNext)
{
    QQuickWindow* w = Show(Kind::Message, QStringLiteral("First?"), kOkCancel, 2);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QSignalSpy answered(bubble.get(), &BubbleWindow::answered);
    // Noted as the bubble's keys note it, not yet given.
    QMetaObject::invokeMethod(Root(), "answer", Q_ARG(int, 2));
    Show(Kind::Message, QStringLiteral("Second?"), kOkCancel, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(answered.count(), 0);
    EXPECT_TRUE(bubble->isShown());
    // Closing without an answer gives none either.
    QMetaObject::invokeMethod(Root(), "answer", Q_ARG(int, 1));
    // Closing before the recorded answer is given also drops it, so answered never fires.
    bubble->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(answered.count(), 0);
}

// ---- a host's handlers ----------------------------------------------------------------------

TEST_F(BubbleWindowTest, AHandlerMayAskTheNextQuestionAtOnce)
{
    QQuickWindow* w = Show(Kind::Message, QStringLiteral("First?"), kOkCancel);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QSignalSpy closed(bubble.get(), &BubbleWindow::closed);
    // The handler asks again from inside answered, once only. The bubble must then stay shown with
    // the new text, and closed must not fire for the first question.
    QObject::connect(bubble.get(), &BubbleWindow::answered, bubble.get(), [this] {
        bubble->show(Kind::Message, QStringLiteral("Second?"), kOkCancel);
    }, Qt::SingleShotConnection);
    QSignalSpy answered(bubble.get(), &BubbleWindow::answered);
    QTest::keyClick(w, Qt::Key_Return);
    ASSERT_TRUE(answered.count() > 0 || answered.wait());
    QCoreApplication::processEvents();
    // The second question is up, and nothing said it closed.
    EXPECT_TRUE(bubble->isShown());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(Find("text")->property("text").toString(), QStringLiteral("Second?"));
}

TEST_F(BubbleWindowTest, AHandlerMayDeleteTheBubble)
{
    // The bubble is deleted from inside its own answered or closed handler. The QPointer becomes
    // null once the object is gone, and the test waits for that.
    for (const bool inAnswered : {true, false}) {
        SCOPED_TRACE(inAnswered ? "answered" : "closed");
        auto* doomed = new BubbleWindow;
        QPointer<BubbleWindow> watch(doomed);
        const auto kill = [doomed] { delete doomed; };
        if (inAnswered)
            QObject::connect(doomed, &BubbleWindow::answered, kill);
        else
            QObject::connect(doomed, &BubbleWindow::closed, kill);
        doomed->pointAt(body);
        doomed->show(Kind::Message, QStringLiteral("Delete me?"), kOkCancel);
        QQuickWindow* w = doomed->window();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }));
    }
    // Closed without an answer, from the host's own code.
    auto* doomed = new BubbleWindow;
    QPointer<BubbleWindow> watch(doomed);
    QObject::connect(doomed, &BubbleWindow::closed, [doomed] { delete doomed; });
    doomed->show(Kind::Speak, QStringLiteral("Bye"));
    doomed->close();
    // No wait here: close() emits closed right away, and the handler has deleted the bubble by the
    // time close() returns.
    EXPECT_TRUE(watch.isNull());
}

// ---- right to left and accessibility --------------------------------------------------------

TEST_F(BubbleWindowTest, RightToLeftTextMirrorsIconButtonsAndPointer)
{
    struct Case {
        const char* name;
        QString text;
        Qt::LayoutDirection direction;
        bool mirrored;
    } cases[] = {
        {"english", QStringLiteral("Shall we go?"), Qt::LeftToRight, false},
        {"arabic", QStringLiteral("هل نذهب؟"), Qt::LeftToRight, true},
        {"right-to-left application", QStringLiteral("Shall we go?"), Qt::RightToLeft, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The direction is set only around Show, so the bubble takes its direction at show time.
        QGuiApplication::setLayoutDirection(c.direction);
        QQuickWindow* w = Show(Kind::Message, c.text, {QStringLiteral("نعم"), QStringLiteral("لا")}, 1,
                               QStringLiteral("question"));
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
        ASSERT_NE(w, nullptr);
        QQuickItem* icon = Find("icon");
        QQuickItem* text = Find("text");
        QQuickItem* first = Find("button1");
        QQuickItem* second = Find("button2");
        ASSERT_TRUE(icon && text && first && second);
        // When mirrored, the icon stands right of the text, the first button right of the second,
        // each button's skin is mirrored, and the root's pointerRight is set.
        EXPECT_EQ(icon->x() > text->x(), c.mirrored);
        // The default button stands where reading starts.
        EXPECT_EQ(first->x() > second->x(), c.mirrored);
        // The buttons' balls at their right ends.
        EXPECT_EQ(FindItem(first, QLatin1String("skin"))->property("mirrored").toBool(), c.mirrored);
        EXPECT_EQ(Root()->property("pointerRight").toBool(), c.mirrored);
        bubble->close();
    }
}

// Searches the accessible tree depth first for the first node with that role and name, stopping 20
// levels down.
QAccessibleInterface* FindAccessible(QAccessibleInterface* in, QAccessible::Role role, const QString& name, int depth = 0)
{
    if (!in || depth > 20)
        return nullptr;
    if (in->role() == role && in->text(QAccessible::Name) == name)
        return in;
    for (int i = 0; i < in->childCount(); ++i)
        if (QAccessibleInterface* found = FindAccessible(in->child(i), role, name, depth + 1))
            return found;
    return nullptr;
}

TEST_F(BubbleWindowTest, ScreenReadersSeeTheTextAndPressTheButtons)
{
    QQuickWindow* w = Show(Kind::Message, QStringLiteral("Save the file?"), {QStringLiteral("|Yes"), QStringLiteral("No")});
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(window, nullptr);
    // The message text is exposed both as an alert and as static text.
    EXPECT_NE(FindAccessible(window, QAccessible::AlertMessage, QStringLiteral("Save the file?")), nullptr);
    EXPECT_NE(FindAccessible(window, QAccessible::StaticText, QStringLiteral("Save the file?")), nullptr);
    QAccessibleInterface* no = FindAccessible(window, QAccessible::Button, QStringLiteral("No"));
    ASSERT_NE(no, nullptr);
    // The access-key marker is not read out.
    EXPECT_NE(FindAccessible(window, QAccessible::Button, QStringLiteral("Yes")), nullptr);
    ASSERT_NE(no->actionInterface(), nullptr);
    EXPECT_TRUE(no->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QSignalSpy answered(bubble.get(), &BubbleWindow::answered);
    // The press action on the "No" button answers with 2, its number.
    no->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(answered.wait());
    EXPECT_EQ(answered.at(0).at(0).toInt(), 2);
}

} // namespace
