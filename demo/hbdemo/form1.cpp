// SPDX-License-Identifier: MIT
#include "form1.h"

#include "bubbleforms.h"
#include "demo.h"
#include "demofonts.h"
#include "form5.h"

#include "controls/assistant/helpassistent.h"
#include "voicecommands.h"
#include "platform/commandbutton.h"
#include "platform/geometry.h"
#include "platform/label.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include <cstdio>
#include <exception>

using namespace VelmoraHintbox;

namespace hbdemo {

namespace {

// Shared height of every button made by NewButton. The animation combo box and the speech text box
// also use it, so they match the height of the buttons beside them.
constexpr int kButtonHeight = 375;

// Runs a handler's call into the assistant; an error is reported, never fatal to the host.
template <typename F>
void Guarded(const char* what, F&& call)
{
    // Only std::exception and its subclasses are caught and logged to stderr under the action's
    // name. Anything else thrown still leaves the handler.
    try {
        call();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hbdemo: %s failed: %s\n", what, e.what());
    }
}

// Creates a named button parented to the given widget, so Qt deletes it together with that parent.
// Every button gets the same kButtonHeight; only its position and width vary.
platform::CommandButton* NewButton(QWidget* parent, const QString& name, const QString& caption, int left, int top,
                                   int width)
{
    auto* button = new platform::CommandButton(parent);
    button->setObjectName(name);
    button->setCaption(caption);
    platform::MoveTo(button, left, top, width, kButtonHeight);
    return button;
}

platform::Label* NewLabel(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                          bool bold = false)
{
    // Labels are transparent, so they show the background of the frame or form they sit on. The
    // bold variant keeps the default 8.25 point size, and every label is 255 units high.
    auto* label = new platform::Label(parent);
    label->setObjectName(name);
    label->setBackStyle(platform::Label::BackStyle::Transparent);
    if (bold)
        label->setLabelFont(DialogFont(8.25, true));
    label->setCaption(caption);
    platform::MoveTo(label, left, top, width, 255);
    return label;
}

QGroupBox* NewFrame(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
                    int height)
{
    // The caption becomes the group box's title, which the inspector reports as the frame's text.
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    platform::MoveTo(frame, left, top, width, height);
    return frame;
}

// QChar(13) puts a carriage return inside the text. This message is shown only by the third
// built-in message button.
const QString kLongText = QStringLiteral("This control gives your programs an animated helper.") + QChar(13) +
                          QStringLiteral("You could generate so that notifications in this ") +
                          QStringLiteral("style. Furthermore you can user-defined window ") +
                          QStringLiteral("generates and shows modal or nonmodal in your programs. ") +
                          QStringLiteral("With the controls HelpLabel, HelpButton and HelpBubble you ") +
                          QStringLiteral("could generate such windows. See yourself this included demo at ") +
                          QStringLiteral("exact or reads you the included help.");

} // namespace

// The steps run in this order for a reason. BuildControls creates HelpAssistent1 and MyMenu, and
// ConnectAssistant and BuildSpeech connect to that assistant. BuildSpeech also hands MyMenu to the
// voice commands, so none of these steps may run before BuildControls.
Form1::Form1(Demo& demo) : demo_(demo)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setFont(DialogFont());
    BuildControls();
    BuildQueueControls();
    ConnectAssistant();
    ConnectQueue();
    BuildSpeech();
    // The form's own size is set last, after every child control has been placed.
    platform::MoveTo(this, 0, 0, 9240, 8415);
}

Form1::~Form1() = default;

void Form1::BuildControls()
{
    // The assistant is created first because nearly every handler below captures HelpAssistent1.
    // All its fonts start as the dialog font; ShowInternMessage later replaces the bubble font for
    // each built-in message.
    HelpAssistent1 = new HelpAssistent(this);
    HelpAssistent1->setObjectName(QStringLiteral("HelpAssistent1"));
    HelpAssistent1->setAssistTitleFont(DialogFont());
    HelpAssistent1->setBubbleFont(DialogFont());
    HelpAssistent1->setBubbleBtn1Font(DialogFont());
    HelpAssistent1->setBubbleBtn2Font(DialogFont());
    HelpAssistent1->setBubbleBtn3Font(DialogFont());
    platform::MoveTo(HelpAssistent1, 120, 6600);

    // Left column: the messages and their answer.
    Frame1 = NewFrame(this, QStringLiteral("Frame1"), QStringLiteral("User Messages"), 120, 60, 3720, 1590);
    Command3 = NewButton(Frame1, QStringLiteral("Command3"), QStringLiteral("Search-Bubble (Modal)"), 120, 300, 3480);
    Command2 = NewButton(Frame1, QStringLiteral("Command2"), QStringLiteral("Text-Bubble (Nonmodal)"), 120, 720, 3480);
    Command1 = NewButton(Frame1, QStringLiteral("Command1"), QStringLiteral("Set Text-Bubble (Nonmodal) without display"),
                         120, 1140, 3480);

    Frame2 = NewFrame(this, QStringLiteral("Frame2"), QStringLiteral("Intern Messages"), 120, 1770, 3720, 1590);
    const QString intCaptions[3] = {QStringLiteral("Without Icon + 1 Btn"), QStringLiteral("With Icon + 3 Btn"),
                                    QStringLiteral("With Icon + 3 Btn + Longtext")};
    for (int i = 0; i < 3; ++i) {
        // All three buttons share the name "IntMsg" and are told apart by the "Index" property,
        // which the inspector turns into "IntMsg(0)" to "IntMsg(2)". Rows sit at 300, 720 and
        // 1140. The lambda captures i by value, so each button passes its own index.
        IntMsg[i] = NewButton(Frame2, QStringLiteral("IntMsg"), intCaptions[i], 120, 300 + 420 * i, 3480);
        IntMsg[i]->setProperty("Index", i);
        connect(IntMsg[i], &platform::CommandButton::Click, this, [this, i] { ShowInternMessage(i); });
    }
    // Hidden labels that only carry the font and colour of each built-in message.
    for (int i = 0; i < 3; ++i) {
        // These labels use the same naming scheme: "FontDummy" plus Index. They are never shown.
        // ShowInternMessage copies the font and fore colour of FontDummy[index] into the bubble,
        // so restyling a built-in message means changing its dummy label.
        FontDummy[i] = new platform::Label(this);
        FontDummy[i]->setObjectName(QStringLiteral("FontDummy"));
        FontDummy[i]->setProperty("Index", i);
        FontDummy[i]->setVisible(false);
    }
    // FontDummy[0] is left untouched and keeps the font it gets from the form, so message 0 uses
    // the plain dialog font. Message 1 is bold, and message 2 is larger, bold and italic, each
    // with its own fore colour.
    FontDummy[1]->setLabelFont(DialogFont(8.25, true));
    FontDummy[1]->setForeColor(0x000000FF);
    FontDummy[2]->setLabelFont(DialogFont(9.75, true, true));
    FontDummy[2]->setForeColor(0x00FF0000);

    NewLabel(this, QStringLiteral("Label2"), QStringLiteral("Return:"), 120, 3480, 3720, true);
    NewLabel(this, QStringLiteral("Label3"), QStringLiteral("Internmessagebox-Value:"), 240, 3780, 2040);
    // Only the value label is kept as a member, because ShowInternMessage writes each answer into
    // it. The two caption labels are never changed after this.
    Label4 = NewLabel(this, QStringLiteral("Label4"), QStringLiteral("-"), 2340, 3780, 1500);

    // Right column: animations, opening, closing and moving.
    Frame3 = NewFrame(this, QStringLiteral("Frame3"), QStringLiteral("Animators in Resource"), 3960, 60, 2505, 1230);
    // The list is filled in OnLoad from the opened resource, not here, so it is empty until the
    // form loads.
    Combo2 = new QComboBox(Frame3);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    // Its open list is read as the animations of the frame it stands in.
    Combo2->view()->setAccessibleName(QStringLiteral("Animators in Resource"));
    platform::MoveTo(Combo2, 120, 300, 2265, kButtonHeight);
    Command5 = NewButton(Frame3, QStringLiteral("Command5"), QStringLiteral("Animate"), 120, 750, 2265);

    Frame4 = NewFrame(this, QStringLiteral("Frame4"), QStringLiteral("Open/Close Assist"), 3960, 1410, 2505, 810);
    Command6 = NewButton(Frame4, QStringLiteral("Command6"), QStringLiteral("Open"), 120, 300, 1080);
    Command7 = NewButton(Frame4, QStringLiteral("Command7"), QStringLiteral("Close"), 1305, 300, 1080);

    Frame5 = NewFrame(this, QStringLiteral("Frame5"), QStringLiteral("Move Assist to 0,0"), 3960, 2340, 2505, 1230);
    const QString moveCaptions[2] = {QStringLiteral("Action"), QStringLiteral("Action with Animation")};
    for (int i = 0; i < 2; ++i) {
        // Same naming scheme as IntMsg. Index 0 moves the assistant without animation and index 1
        // with animation; MoveAssistant holds the details.
        Command8[i] = NewButton(Frame5, QStringLiteral("Command8"), moveCaptions[i], 120, 300 + 420 * i, 2265);
        Command8[i]->setProperty("Index", i);
        connect(Command8[i], &platform::CommandButton::Click, this, [this, i] { MoveAssistant(i); });
    }

    Check1 = new QCheckBox(QStringLiteral("with bubbleanimation"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    // The box is checked before its toggled connection is made below, so this starting state is
    // never sent to the assistant. setBubbleAnimation is called only once the user changes the
    // box.
    Check1->setChecked(true);
    platform::MoveTo(Check1, 4080, 3660, 2385, 285);

    Command4 = NewButton(this, QStringLiteral("Command4"), QStringLiteral("About"), 3960, 4035, 1200);
    Command9 = NewButton(this, QStringLiteral("Command9"), QStringLiteral("Exit"), 5265, 4035, 1200);

    // The events: one label per kind, and a list of the mouse on the assistant.
    NewLabel(this, QStringLiteral("Label9"), QStringLiteral("Events:"), 120, 4560, 3720, true);
    const QString eventCaptions[5] = {QStringLiteral("Bubble:"), QStringLiteral("Move:"), QStringLiteral("Assist:"),
                                      QStringLiteral("Animation:"), QStringLiteral("Sound:")};
    const QString eventLabels[5] = {QStringLiteral("Label1"), QStringLiteral("Label5"), QStringLiteral("Label6"),
                                    QStringLiteral("Label7"), QStringLiteral("Label8")};
    platform::Label* values[5] = {};
    // Each row sits 330 units below the previous one, from 4860 down to 6180. The caption labels
    // all share the name "EventCaption" and carry an Index. The value labels keep distinct names
    // and are handed to Label1 and Label5 to Label8 below.
    for (int i = 0; i < 5; ++i) {
        NewLabel(this, QStringLiteral("EventCaption"), eventCaptions[i], 240, 4860 + 330 * i, 1080)
            ->setProperty("Index", i);
        values[i] = NewLabel(this, eventLabels[i], QStringLiteral("-"), 1380, 4860 + 330 * i, 2460);
    }
    Label1 = values[0];
    Label5 = values[1];
    Label6 = values[2];
    Label7 = values[3];
    Label8 = values[4];
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    // No caption names the lists on the screen: their contents tell a sighted user what they
    // hold, so screen readers get that in words.
    List1->setAccessibleName(QStringLiteral("Mouse events"));
    platform::MoveTo(List1, 3960, 4560, 2505, 2520);

    MyMenu = new QMenu(this);
    MyMenu->setObjectName(QStringLiteral("MyMenu"));
    const QString items[5] = {QStringLiteral("Close me!"), QStringLiteral("Animate with 'Run'"), QStringLiteral("-"),
                              QStringLiteral("About..."), QStringLiteral("Resourceinfo...")};
    for (int i = 0; i < 5; ++i) {
        // Item 2 ("-") becomes a separator instead of an action, so MySubMenu[2] is never
        // connected. The other actions are wired below by their index, so reordering the items
        // means updating those connect calls too.
        MySubMenu[i] = i == 2 ? MyMenu->addSeparator() : MyMenu->addAction(items[i]);
        MySubMenu[i]->setObjectName(QStringLiteral("MySubMenu"));
        MySubMenu[i]->setProperty("Index", i);
    }
    connect(MySubMenu[0], &QAction::triggered, this, [this] { Guarded("AssistClose", [this] { HelpAssistent1->AssistClose(); }); });
    connect(MySubMenu[1], &QAction::triggered, this, [this] { Animate(QStringLiteral("Run")); });
    connect(MySubMenu[3], &QAction::triggered, this, [this] { Guarded("ShowAboutBox", [this] { HelpAssistent1->ShowAboutBox(); }); });
    // Opens the resource information dialog modally. Form5 reads its contents from the assistant
    // in its own OnLoad.
    connect(MySubMenu[4], &QAction::triggered, this, [this] { demo_.form5()->ShowModal(); });

    // The three user-message buttons differ only in the host form they pass and in the trailing
    // flags given to AssistUserMessage. Form3 goes with the button whose caption says modal; form2
    // goes with the other two.
    connect(Command3, &platform::CommandButton::Click, this, [this] {
        Guarded("AssistUserMessage", [this] { HelpAssistent1->AssistUserMessage(this, demo_.form3(), true, true); });
    });
    connect(Command2, &platform::CommandButton::Click, this, [this] {
        Guarded("AssistUserMessage", [this] { HelpAssistent1->AssistUserMessage(this, demo_.form2()); });
    });
    connect(Command1, &platform::CommandButton::Click, this, [this] {
        Guarded("AssistUserMessage", [this] { HelpAssistent1->AssistUserMessage(this, demo_.form2(), false, true, false); });
    });
    connect(Command5, &platform::CommandButton::Click, this, [this] {
        // With no animation in the list there is nothing to play.
        if (Combo2->currentIndex() >= 0)
            Animate(Combo2->currentText());
    });
    connect(Command6, &platform::CommandButton::Click, this, [this] { OpenAssistant(); });
    connect(Command7, &platform::CommandButton::Click, this, [this] { Guarded("AssistClose", [this] { HelpAssistent1->AssistClose(); }); });
    connect(Check1, &QCheckBox::toggled, this, [this](bool on) { HelpAssistent1->setBubbleAnimation(on); });

    connect(Command4, &platform::CommandButton::Click, this, [this] { Guarded("ShowAboutBox", [this] { HelpAssistent1->ShowAboutBox(); }); });
    connect(Command9, &platform::CommandButton::Click, this, [this] { Unload(); });
}

void Form1::ConnectAssistant()
{
    HelpAssistent* a = HelpAssistent1;
    // The comparison uses an upper-cased copy, so "Form2", "form2" and "FORM2" all play Peng,
    // while the label still shows the name as raised. Example: an empty name plays Hokus and shows
    // "Visible: Intern".
    connect(a, &HelpAssistent::BubbleIsVisible, this, [this](const QString& BubbleName) {
        QString name = BubbleName;
        const QString upper = name.toUpper();
        if (upper == QStringLiteral("FORM2")) {
            Animate(QStringLiteral("Peng"));
        } else if (upper == QStringLiteral("FORM3")) {
            Animate(QStringLiteral("Run"));
        } else {
            Animate(QStringLiteral("Hokus"));
            // Only the built-in bubble is nameless; a host form keeps its own name.
            if (name.isEmpty())
                name = QStringLiteral("Intern");
        }
        Label1->setCaption(QStringLiteral("Visible: ") + name);
    });
    // Hiding uses the same "Intern" fallback for the nameless built-in bubble but plays no
    // animation.
    connect(a, &HelpAssistent::BubbleIsHide, this, [this](const QString& BubbleName) {
        const QString name = BubbleName.isEmpty() ? QStringLiteral("Intern") : BubbleName;
        Label1->setCaption(QStringLiteral("Hide: ") + name);
    });
    connect(a, &HelpAssistent::AssistBeforeMove, this, [this] {
        Animate(QStringLiteral("Peng"));
        Label5->setCaption(QStringLiteral("BeforeMove"));
    });
    connect(a, &HelpAssistent::AssistIsVisible, this, [this] {
        Animate(QStringLiteral("Run"));
        Label6->setCaption(QStringLiteral("Visible"));
    });
    connect(a, &HelpAssistent::AssistIsHide, this, [this] { Label6->setCaption(QStringLiteral("Hide")); });
    // The Ending animation is requested before the assistant hides; AssistIsHide itself only
    // updates the label.
    connect(a, &HelpAssistent::AssistBeforeHide, this, [this] { Animate(QStringLiteral("Ending")); });
    connect(a, &HelpAssistent::AnimationBegin, this, [this] { Label7->setCaption(QStringLiteral("Begin")); });
    connect(a, &HelpAssistent::AnimationEnd, this, [this] { Label7->setCaption(QStringLiteral("End")); });
    connect(a, &HelpAssistent::SoundBegin, this, [this] { Label8->setCaption(QStringLiteral("Begin")); });
    connect(a, &HelpAssistent::SoundStop, this, [this] { Label8->setCaption(QStringLiteral("Stop")); });
    // Every press, move and release is appended to List1 with its coordinates, and the second int
    // argument is ignored. Only when Button is 2 does a press also open MyMenu through the
    // assistant.
    connect(a, &HelpAssistent::AssistMouseDown, this, [this](int Button, int, float x, float y) {
        AddToList(QStringLiteral("MouseDown %1;%2").arg(x).arg(y));
        if (Button == 2)
            Guarded("AssistPopupMenu", [this] { HelpAssistent1->AssistPopupMenu(MyMenu); });
    });
    connect(a, &HelpAssistent::AssistMouseMove, this, [this](int, int, float x, float y) {
        AddToList(QStringLiteral("MouseMove %1;%2").arg(x).arg(y));
    });
    connect(a, &HelpAssistent::AssistMouseUp, this, [this](int, int, float x, float y) {
        AddToList(QStringLiteral("MouseUp %1;%2").arg(x).arg(y));
    });
    connect(a, &HelpAssistent::AssistDblClick, this, [this] { AddToList(QStringLiteral("DblClick")); });
}

void Form1::OnLoad()
{
    HelpAssistent* a = HelpAssistent1;
    // The resource file is expected in the program folder under the name "!Demo.anr". The
    // animation list is read from it right after it is opened.
    a->OpenResource(Demo::ProgramFolder() + QStringLiteral("/!Demo.anr"));
    const QStringList names = a->AnimationList().toStringList();
    Combo2->clear();
    // The loop starts at 1, so the first entry of AnimationList is never offered. Example: ["x",
    // "Run", "Peng"] fills the combo with Run and Peng and selects Peng (index 1). With zero or
    // one entries the count is 0, the index becomes -1, and Command5 does nothing.
    for (qsizetype i = 1; i < names.size(); ++i)
        Combo2->addItem(names.at(i));
    Combo2->setCurrentIndex(static_cast<int>(Combo2->count()) - 1);

    // The open animation and open object are set before OpenAssistant, so the first opening uses
    // them. The close settings are set afterwards, with Command1 as the close object, and so apply
    // only to later closes.
    a->CentreWindows(this);
    a->setAssistOpenAnimation(anForm);
    a->setAssistOpenObject(this);
    OpenAssistant();
    a->setAssistCloseAnimation(anObject);
    a->setAssistCloseObject(Command1);
    OpenCompanion();
}

void Form1::OnUnload(bool& cancel)
{
    Q_UNUSED(cancel);
    // Sound is stopped before the assistant is destroyed. Each teardown step runs in its own
    // Guarded call, so a step that fails does not skip the ones after it.
    Guarded("closing the assistant", [this] {
        HelpAssistent1->StopSound();
        HelpAssistent1->AssistDestroy();
    });
    Guarded("closing the companion", [this] { Companion->AssistDestroy(); });
    // The casts give the braced list a single element type, platform::Form*, so it can be iterated
    // as an initializer list.
    for (platform::Form* form : {static_cast<platform::Form*>(demo_.form2()), static_cast<platform::Form*>(demo_.form3()),
                                 static_cast<platform::Form*>(demo_.form4())})
        Guarded("unloading a bubble form", [form] { form->Unload(); });
}

void Form1::ShowInternMessage(int index)
{
    HelpAssistent* a = HelpAssistent1;
    a->setBubbleFont(FontDummy[index]->font());
    a->setBubbleFontColor(FontDummy[index]->ForeColor());
    QString text;
    QVariant durable;
    switch (index) {
    case 0:
        a->setBubbleButtons(meOne);
        a->setBubbleIcon(msNone);
        a->setBubbleBtn1Caption(QStringLiteral("|Jo"));
        a->setBubbleDefaultButton(meOne);
        text = QStringLiteral("This is my messagetext with one button.");
        durable = false;
        break;
    case 1:
        a->setBubbleButtons(meTree);
        a->setBubbleIcon(msInformations);
        a->setBubbleBtn1Caption(QStringLiteral("|Ok"));
        a->setBubbleBtn2Caption(QStringLiteral("|No"));
        a->setBubbleBtn3Caption(QStringLiteral("|Cancel"));
        a->setBubbleDefaultButton(meTree);
        text = QStringLiteral("This is my messagetext with tree button.");
        durable = true;
        break;
    // Any index other than 0 and 1 lands here. The third button therefore shows kLongText with an
    // exclamation icon and one Ok button.
    default:
        a->setBubbleButtons(meOne);
        a->setBubbleIcon(msExclamations);
        a->setBubbleBtn1Caption(QStringLiteral("|Ok"));
        a->setBubbleDefaultButton(meOne);
        text = kLongText;
        durable = true;
        break;
    }
    // Capturing by reference works here because AssistMessage runs before this function returns.
    // Label4 shows the answer as a number; if the call throws, Label4 keeps its previous value.
    Guarded("AssistMessage", [&] {
        const short answer = a->AssistMessage(this, text, durable);
        Label4->setCaption(QString::number(answer));
    });
}

void Form1::OpenAssistant()
{
    // Opens the assistant at the form's right edge, level with its top. Example: with Left 1000,
    // Width 9240 and Top 500 it opens at 10240, 500. The speak handler also calls this when the
    // assistant is hidden.
    Guarded("AssistOpen", [this] { HelpAssistent1->AssistOpen(this, Left() + Width(), Top()); });
}

void Form1::MoveAssistant(int index)
{
    HelpAssistent* a = HelpAssistent1;
    // Index 1 turns on both move animation and desktop-only moving; index 0 turns both off. The
    // target is (-1000, -1000) for index 1 and (-50, -50) for index 0, so x and y are always
    // equal.
    const bool animated = index == 1;
    a->setMoveAnimation(animated);
    a->setMoveOnlyDesktop(animated);
    int x = animated ? -1000 : -50;
    int y = x;
    Guarded("AssistMove", [&] { a->AssistMove(x, y); });
}

void Form1::AddToList(const QString& line)
{
    List1->addItem(line);
    // The newest line becomes the current row, which the inspector reports as the list's
    // "current".
    List1->setCurrentRow(List1->count() - 1);
}

void Form1::BuildSpeech()
{
    // Speech: type a sentence and press Speak; with "speak messages" bubbles read themselves.
    Frame7 = NewFrame(this, QStringLiteral("Frame7"), QStringLiteral("Speech"), 120, 7140, 6345, 1080);
    SpeechText = new QLineEdit(QStringLiteral("Hello! I am Sprout, and I can talk to you."), Frame7);
    SpeechText->setObjectName(QStringLiteral("SpeechText"));
    // Not only "Speech", the frame's caption, which names the whole group.
    SpeechText->setAccessibleName(QStringLiteral("Text to speak"));
    platform::MoveTo(SpeechText, 120, 300, 4620, kButtonHeight);
    Command12 = NewButton(Frame7, QStringLiteral("Command12"), QStringLiteral("Speak"), 4860, 300, 1365);
    Check3 = new QCheckBox(QStringLiteral("speak messages"), Frame7);
    Check3->setObjectName(QStringLiteral("Check3"));
    platform::MoveTo(Check3, 120, 735, 2400, 285);
    platform::Label* word = NewLabel(Frame7, QStringLiteral("Label10"), QStringLiteral("-"), 2640, 750, 1500);

    HelpAssistent* a = HelpAssistent1;
    // This handler is shared by the Speak button and by Return in the text box. If the assistant
    // is hidden it is opened first, and then the box's current text is spoken.
    auto speak = [this, a] {
        if (!a->AssistVisible())
            OpenAssistant();
        Guarded("Speak", [&] { a->Speak(SpeechText->text()); });
    };
    connect(Command12, &platform::CommandButton::Click, this, speak);
    connect(SpeechText, &QLineEdit::returnPressed, this, speak);
    // Check3 starts unchecked, and the assistant is told about it only when the box is toggled.
    connect(Check3, &QCheckBox::toggled, this, [a](bool on) { a->setBubbleSpeak(on); });
    // Sprout talks in its Talk animation (the one with a mouth that moves) by itself: the
    // control plays its SpeakAnimation while it speaks, and shows a Speak request's words.
    // The word's place in the text being said (the box's or a bubble's).
    connect(a, &HelpAssistent::SpeechWord, this, [word](int start, int length) {
        // The label, captured by pointer, shows where the current word starts and how long it is,
        // for example "Word at 7, 2 letters". SpeechEnd resets it to "-".
        word->setCaption(QStringLiteral("Word at %1, %2 letters").arg(start).arg(length));
    });
    connect(a, &HelpAssistent::SpeechEnd, this, [word] { word->setCaption(QStringLiteral("-")); });
    // The speech helper failed under an utterance; the next Speak starts a new one.
    connect(a, &HelpAssistent::SpeechError, this, [this](int number, const QString& description) {
        // Speech errors go into the same list as the mouse events, with their number and
        // description.
        AddToList(QStringLiteral("SpeechError %1: %2").arg(number).arg(description));
    });
    // Voice commands: Sprout listens while "Listen" is ticked or F8 is held.
    AddVoiceCommands(a, Frame7, 4200, 735, MyMenu, [this](const QString& line) { AddToList(line); },
                     [this] { OpenAssistant(); });
}

void Form1::Animate(const QString& name)
{
    // Every animation request in this form goes through here. An unknown name or a failing
    // ShowAnimation is only logged, and the caller carries on.
    Guarded("ShowAnimation", [&] { HelpAssistent1->ShowAnimation(name); });
}

} // namespace hbdemo
