// SPDX-License-Identifier: MIT
#include "bubbleforms.h"

#include "demo.h"
#include "demofonts.h"

#include "controls/bubble/helpbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/bubble/helplabel.h"
#include "platform/geometry.h"
#include "platform/label.h"
#include "platform/picturebox.h"

#include <QTextEdit>

#include <algorithm>

namespace hbdemo {

namespace {

constexpr quint32 kPaleYellow = 0x00C0FFFF;
constexpr quint32 kWindowText = 0x80000008; // the focus colour of buttons and links
// With the links 300 twips tall, the lowest one ends at 1620 in Form3 (its "more..." link at 1320)
// and at 1500 in Form4 (its second link at 1200), so the buttons clear both.
constexpr int kButtonTop = 2130;            // twips on Picture1, below the links

} // namespace

// The bubble covers the whole form, and Picture1 sits on the bubble, so moving Picture1 is all it
// takes to lay out the contents.
BubbleForm::BubbleForm(Demo& demo, const QString& name, int widthTw, int heightTw)
    : demo_(demo), widthTw_(widthTw), heightTw_(heightTw)
{
    setObjectName(name);
    setWindowTitle(name);
    setBorderStyle(BorderStyle::None);
    setShowInTaskbar(false);
    setFont(DialogFont());
    platform::MoveTo(this, 0, 0, widthTw, heightTw);

    Bubble = new HelpBubble(this);
    Bubble->setObjectName(QStringLiteral("Bubble"));
    platform::MoveTo(Bubble, 0, 0, widthTw, heightTw);
    Bubble->setTriangleHeight(400);

    Picture1 = new platform::PictureBox(Bubble);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->surface().setBackColor(kPaleYellow);
    // Starting size only: the form 300 twips narrower and 700 shorter, e.g. Form2's 4290 × 4560
    // gives 3990 × 3860. PlaceContents replaces it whenever the bubble is shaped.
    platform::MoveTo(Picture1, 0, 0, widthTw - 300, heightTw - 700);

    // The bubble emits ShowRoundedForm after shaping itself, so the contents follow the body each
    // time.
    connect(Bubble, &HelpBubble::ShowRoundedForm, this, &BubbleForm::PlaceContents);
}

void BubbleForm::OnLoad()
{
    // Restores the size given at construction while keeping the form's current position.
    platform::MoveTo(this, Left(), Top(), widthTw_, heightTw_);
}

void BubbleForm::ThisResizing() { PlaceContents(); }

void BubbleForm::PlaceContents()
{
    // The body moves with the pointer's side: the contents follow it, inside the rounded
    // corners, and never stick out of the body.
    const int radius = Bubble->Radius();
    // Clamped so a body narrower than its two corners gives an empty box rather than a negative
    // size: radius 200 and visible width 300 give 300 − 400 = −100, so 0.
    const int width = std::max(0, Bubble->WidthVisible() - 2 * radius);
    const int height = std::max(0, Bubble->HeightVisible() - 2 * radius);
    // Offsets from the visible body's corner, not from the form, because the body shifts with the
    // pointer's side.
    platform::MoveTo(Picture1, radius + Bubble->LeftVisible(), radius + Bubble->TopVisible(), width, height);
}

platform::Label* BubbleForm::AddTitle(const QString& caption, int top)
{
    auto* title = new platform::Label(Picture1);
    title->setObjectName(QStringLiteral("Label1"));
    title->setBackStyle(platform::Label::BackStyle::Transparent);
    title->setLabelFont(DialogFont(12, true));
    title->setAutoSize(true);
    title->setCaption(caption);
    // No size is passed: auto-size fits the label to its caption.
    platform::MoveTo(title, 0, top);
    return title;
}

HelpButton* BubbleForm::AddButton(const QString& name, const QString& caption, int left, int top, int width)
{
    auto* button = new HelpButton(Picture1);
    button->setObjectName(name);
    button->setBackColor(kPaleYellow);
    button->setFont(DialogFont());
    button->setFocusColor(kWindowText);
    button->setCaption(caption);
    // Every button has the same height of 330 twips; only the left, top and width vary.
    platform::MoveTo(button, left, top, width, 330);
    return button;
}

HelpLabel* BubbleForm::AddLink(const QString& name, int index, const QString& caption, int top)
{
    auto* link = new HelpLabel(Picture1);
    link->setObjectName(name);
    // A negative index leaves the Index property unset. The "mr" link uses −1, while both "Sr"
    // links share one name and are told apart by Index 0 and 1.
    if (index >= 0)
        link->setProperty("Index", index);
    link->setBackColor(kPaleYellow);
    link->setFont(ArialFont());
    link->setFocusColor(kWindowText);
    link->setCaption(caption);
    // All links get the same fixed box of 3700 × 300 twips.
    platform::MoveTo(link, 0, top, 3700, 300);
    return link;
}

// ---- Form2 --------------------------------------------------------------------------------

Form2::Form2(Demo& demo) : BubbleForm(demo, QStringLiteral("Form2"), 4290, 4560)
{
    AddTitle(QStringLiteral("Text-Bubble (nonmodal)"), 0);

    Text1 = new QTextEdit(Picture1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setAccessibleName(QStringLiteral("Notes"));
    Text1->setAcceptRichText(false);
    Text1->setPlainText(QStringLiteral(
        "This bubble is a form of the host program: a HelpBubble with a picture box, this text box and two "
        "HelpButtons.\n\nIt stays open while you go on working in the main window. Type your notes here."));
    // Runs from 420, below the title, to 3180, leaving room for the buttons at 3330.
    platform::MoveTo(Text1, 0, 420, 3990, 2760);

    HelpButton1 = AddButton(QStringLiteral("HelpButton1"), QStringLiteral("Exit"), 0, 3330, 1335);
    HelpButton2 = AddButton(QStringLiteral("HelpButton2"), QStringLiteral("SearchBubble"), 1785, 3330, 2205);
    connect(HelpButton1, &HelpButton::Click, this, [this] { Unload(); });
    // Shows Form3 as a modal bubble.
    connect(HelpButton2, &HelpButton::Click, this, [this] { demo_.UserMessage(demo_.form3(), true); });
}

// ---- Form3 and Form4 ----------------------------------------------------------------------

SearchForm::SearchForm(Demo& demo, const QString& name) : BubbleForm(demo, name, 4260, 3240) {}

void SearchForm::Build(const QString& link0, const QString& link1, bool moreFirst)
{
    AddTitle(QStringLiteral("Search-Bubble (modal)"), 0);
    // Form4 leads back ("before...") above its links, Form3 on ("more...") below them.
    const int linksTop = moreFirst ? 840 : 480;
    // Without moreFirst the links sit at 480 and 840 and "more..." at 1320. With moreFirst,
    // "before..." takes 480 and the links move to 840 and 1200.
    mr = AddLink(QStringLiteral("mr"), -1, moreFirst ? QStringLiteral("before...") : QStringLiteral("more..."),
                 moreFirst ? 480 : 1320);
    mr->setStyle(moreFirst ? VelmoraHintbox::laTop : VelmoraHintbox::laBottom);
    Sr[0] = AddLink(QStringLiteral("Sr"), 0, link0, linksTop);
    Sr[1] = AddLink(QStringLiteral("Sr"), 1, link1, linksTop + 360);
    // The two links share a name, so their tab order is set explicitly.
    setTabOrder(Sr[0], Sr[1]);

    HelpButton1 = AddButton(QStringLiteral("HelpButton1"), QStringLiteral("Exit"), 0, kButtonTop, 1335);
    HelpButton2 = AddButton(QStringLiteral("HelpButton2"), QStringLiteral("TextBubble"), 1755, kButtonTop, 2205);

    for (HelpLabel* link : Sr)
        connect(link, &HelpLabel::Click, this, [link] { link->GotoLink(link->Caption()); });
    connect(HelpButton1, &HelpButton::Click, this, [this] { Unload(); });
    // Opens Form2 non-modal, as its title says.
    connect(HelpButton2, &HelpButton::Click, this, [this] { demo_.UserMessage(demo_.form2(), false); });
}

Form3::Form3(Demo& demo) : SearchForm(demo, QStringLiteral("Form3"))
{
    Build(QStringLiteral("https://www.example.com"), QStringLiteral("https://help.example.org/assistant"), false);
    // Connected after Build, because mr only exists once Build has created it. Form3 leads on to
    // Form4, and Form4 leads back to Form3.
    connect(mr, &HelpLabel::Click, this, [this] { demo_.UserMessage(demo_.form4(), true); });
}

Form4::Form4(Demo& demo) : SearchForm(demo, QStringLiteral("Form4"))
{
    Build(QStringLiteral("https://www.example.net"), QStringLiteral("mailto:assistant@example.com"), true);
    connect(mr, &HelpLabel::Click, this, [this] { demo_.UserMessage(demo_.form3(), true); });
}

} // namespace hbdemo
