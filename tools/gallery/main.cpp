// SPDX-License-Identifier: MIT
// The control gallery: every bubble style as a shaped window, the bubble button in its four
// states and the link label in its three styles, over a patterned backdrop so that the
// shapes' edges show. With a file name it saves a screenshot there and quits.
//
//   gallery [screenshot.png]

#include "controls/bubble/frmbubble.h"
#include "controls/bubble/helpbubble.h"
#include "controls/bubble/helpbutton.h"
#include "controls/bubble/helpbutton_p.h"
#include "controls/bubble/helplabel.h"
#include "controls/bubble/resources.h"

#include "platform/form.h"
#include "platform/geometry.h"
#include "platform/image.h"
#include "platform/label.h"
#include "platform/linecontrol.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

// Shows every look of the bubble controls at once on a checkered window: nine bubble windows, one
// per style index 0 to 8, in a three-by-three grid, the shared message bubble, four HelpButtons in
// their states plus a wide focused one, and three HelpLabels in their styles. The bubble windows
// and the message are separate forms owned by the backdrop, while the button and label panels are
// its child widgets. Timers then force the highlighted and pressed looks and, given a file name,
// save the screen there and quit. These names are indexed by style number and shown in each
// bubble's caption.
const char* const kStyleNames[] = {"buTopLeft",   "buTopRight", "buBottomLeft", "buBottomRight", "buLeftTop",
                                   "buLeftBottom", "buRightTop", "buRightBottom", "buNone"};

// A checkered backdrop: the see-through parts of the bubbles show it.
class Backdrop : public QWidget {
public:
    Backdrop() { setWindowFlag(Qt::FramelessWindowHint); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Squares of 16 pixels alternate colour because (x + y) / 16 changes parity from one
        // square to the next in both directions.
        QPainter p(this);
        for (int y = 0; y < height(); y += 16)
            for (int x = 0; x < width(); x += 16)
                p.fillRect(x, y, 16, 16, ((x + y) / 16) % 2 ? QColor(70, 90, 120) : QColor(90, 110, 140));
        p.setPen(Qt::white);
        p.drawText(12, 20, QStringLiteral("HelpBubble styles"));
        p.drawText(12, 640, QStringLiteral("HelpButton: normal, highlighted, pressed, disabled"));
        p.drawText(640, 640, QStringLiteral("HelpLabel: laRound, laBottom, laTop"));
    }
};

// Grid positions arrive in pixels and are multiplied by 15 for Move, so the 3750 x 2250 size is
// 250 x 150 of the same pixels; style 4, for example, lands in column 1, row 1, at 290, 220.
platform::Form* BubbleWindow(QWidget* owner, int style, int x, int y)
{
    auto* form = new platform::Form;
    form->setBorderStyle(platform::Form::BorderStyle::None);
    form->setShowInTaskbar(false);
    form->Move(x * 15, y * 15, 3750, 2250);
    auto* bubble = new HelpBubble(form);
    bubble->setObjectName(QStringLiteral("Bubble"));
    bubble->setTriangleHeight(300);
    bubble->setTriangleWidth(250);
    bubble->setOffSet(400);
    bubble->setRadius(200);
    auto* text = new platform::Label(bubble);
    text->setBackStyle(platform::Label::BackStyle::Transparent);
    text->setAutoSize(true);
    text->setCaption(QStringLiteral("%1 (%2)").arg(QLatin1String(kStyleNames[style])).arg(style));
    // Each time the bubble reports its rounded shape, the caption moves one radius in from the
    // left and top of the bubble's visible part.
    QObject::connect(bubble, &HelpBubble::ShowRoundedForm, form, [bubble, text] {
        platform::MoveTo(text, bubble->LeftVisible() + bubble->Radius(), bubble->TopVisible() + bubble->Radius());
    });
    bubble->setStyle(style);
    bubble->setAutoSize(true);
    bubble->MakeRoundedForm();
    form->Show();
    bubble->Refresh();
    platform::SetOwner(form, owner);
    return form;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Backdrop backdrop;
    backdrop.setGeometry(0, 0, 1260, 1000);
    backdrop.show();

    for (int style = 0; style < 9; ++style)
        BubbleWindow(&backdrop, style, 20 + (style % 3) * 270, 40 + (style / 3) * 180);

    // The built-in message bubble, laid out as for a message with an icon and two buttons.
    hbctl::frmBubble* message = hbctl::frmBubble::Instance();
    message->MsgIcon()->setPicture(hbctl::LoadResIcon(603).Image());
    message->MsgText()->setCaption(QStringLiteral("Save the changes to the\rdocument before closing?"));
    message->Button(0)->setCaption(QStringLiteral("|Yes"));
    message->Button(1)->setCaption(QStringLiteral("|No"));
    message->Button(2)->hide();
    // Only the two shown buttons take the bubble's back colour; the third is hidden.
    for (int i = 0; i < 2; ++i)
        message->Button(i)->setBackColor(message->Bubble()->BackColor());
    message->Bubble()->setStyle(VelmoraHintbox::buBottomRight);
    message->Bubble()->setAutoSize(true);
    message->Bubble()->MakeRoundedForm();
    message->Move(830 * 15, 40 * 15);
    message->Show();
    message->Bubble()->Refresh();
    platform::SetOwner(message, &backdrop);

    // Button states on a panel in the bubble colour.
    auto* panel = new QWidget(&backdrop);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 192));
    panel->setPalette(pal);
    panel->setGeometry(12, 650, 600, 110);
    const char* const captions[] = {"Nor|mal", "|Highlighted", "|Pressed", "|Disabled"};
    HelpButton* buttons[4];
    for (int i = 0; i < 4; ++i) {
        buttons[i] = new HelpButton(panel);
        buttons[i]->setCaption(QString::fromLatin1(captions[i]));
        buttons[i]->setGeometry(12 + i * 145, 14, 130, 22);
        // The last button is disabled to show the disabled look.
        if (i == 3)
            buttons[i]->setEnable(false);
    }
    auto* wide = new HelpButton(panel);
    wide->setCaption(QStringLiteral("E|xit (focused, in the middle)"));
    wide->setAligment(VelmoraHintbox::alToMiddle);
    wide->setGeometry(12, 60, 300, 22);

    auto* labels = new QWidget(&backdrop);
    labels->setAutoFillBackground(true);
    labels->setPalette(pal);
    labels->setGeometry(640, 650, 600, 110);
    const char* const texts[] = {"www.example.org", "Mail to\r\nsupport", "Back to the top"};
    HelpLabel* links[3];
    for (int i = 0; i < 3; ++i) {
        links[i] = new HelpLabel(labels);
        links[i]->setGeometry(12 + i * 190, 14, 180, 60);
        links[i]->setBackColor(0x00C0FFFF);
        // Style indexes 0, 1 and 2 are the laRound, laBottom and laTop written on the backdrop
        // above.
        links[i]->setStyle(i);
        links[i]->setCaption(QString::fromLatin1(texts[i]));
    }

    panel->show();
    labels->show();
    // Runs once the windows have been shown, so the forced looks replace the first paint; [&]
    // captures main's locals, which live until app.exec returns.
    QTimer::singleShot(300, [&] {
        buttons[1]->Refresh(true);
        // The pressed look lasts only for the flash; show it here for good.
        hbctl::DataOf(buttons[2])->hover = hbctl::DataOf(buttons[2])->pressed = true;
        buttons[2]->Refresh();
        wide->setFocus();
    });
    if (argc > 1) {
        const QString file = QString::fromLocal8Bit(argv[1]);
        // At 1200 ms, after the 300 ms states have been drawn, window 0 grabs the whole primary
        // screen, the image is saved to the given file and the application quits.
        QTimer::singleShot(1200, [file] {
            QGuiApplication::primaryScreen()->grabWindow(0).save(file);
            QApplication::quit();
        });
    }
    return app.exec();
}
