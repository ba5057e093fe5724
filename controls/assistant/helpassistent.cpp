#include "helpassistent.h"

#include "controls/assistant/aboutbox.h"
#include "platform/colour.h"
#include "platform/error.h"
#include "platform/screen.h"

#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

using namespace VelmoraHintbox;

namespace {

constexpr int kSizeTw = 480;          // the control's fixed size on the host form
constexpr quint32 kPaleYellow = 0xC0FFFF;

// Settings of one bubble button of the built-in message bubble.
struct ButtonSettings {
    QString caption;
    QFont font;
    quint32 fontColor = 0;
    quint32 color = kPaleYellow;
    AligmentTyp aligment = alToMiddle;
};

} // namespace

struct HelpAssistent::Private {
    // Settings (public properties).
    QString title = QStringLiteral("DiveVud");
    QFont titleFont;
    Animations openAnimation = anNo;
    Directions openDirection = diMidCenter;
    QPointer<QWidget> openObject;
    Animations closeAnimation = anNo;
    Directions closeDirection = diMidCenter;
    QPointer<QWidget> closeObject;
    double closeSleep = 0;
    bool moveAnimation = true;
    bool moveOnlyDesktop = true;
    bool bubbleAnimation = true;
    int bubbleAnimationSteps = 10;
    int bubbleAnimationRadiusX = 150;
    int bubbleAnimationRadiusY = 150;
    quint32 bubbleAnimationLineColor = 0;
    quint32 bubbleRectangleColor = 0;
    QFont bubbleFont;
    quint32 bubbleFontColor = 0;
    quint32 bubbleLineColor = 0;
    MessageIcons bubbleIcon = msNone;
    quint32 bubbleBackColor = kPaleYellow;
    ButtonTyps bubbleDefaultButton = meOne;
    quint32 bubbleFocusColor = 0;
    ButtonTyps bubbleButtons = meOne;
    ButtonSettings buttons[3];

    QImage picture;
};

HelpAssistent::HelpAssistent(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    // A newly placed control takes the host form's font for all its fonts.
    const QFont ambient = parent ? parent->font() : font();
    d->titleFont = ambient;
    d->bubbleFont = ambient;
    const char* captions[] = {"Ok", "No", "Cancel"};
    for (int i = 0; i < 3; ++i) {
        d->buttons[i].caption = QString::fromLatin1(captions[i]);
        d->buttons[i].font = ambient;
    }
    d->picture = hbctl::LibraryIcon();
    setFixedSize(platform::Screen::ToPixelsX(kSizeTw), platform::Screen::ToPixelsY(kSizeTw));
}

HelpAssistent::~HelpAssistent() = default;

void HelpAssistent::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, d->picture);
}

void HelpAssistent::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}

// ---- settings ---------------------------------------------------------------------------

#define HB_SIMPLE_SETTER(Name, member, Type)                                                                   \
    void HelpAssistent::set##Name(Type value)                                                                  \
    {                                                                                                          \
        d->member = value;                                                                                     \
        emit PropertyChanged(QStringLiteral(#Name));                                                           \
    }

VelmoraHintbox::ButtonTyps HelpAssistent::BubbleDefaultButton() const { return d->bubbleDefaultButton; }
void HelpAssistent::setBubbleDefaultButton(ButtonTyps value)
{
    // A default button beyond the number of buttons becomes the first one.
    d->bubbleDefaultButton = static_cast<int>(value) > static_cast<int>(d->bubbleButtons) ? meOne : value;
    emit PropertyChanged(QStringLiteral("BubbleDefaultButton"));
}

quint32 HelpAssistent::BubbleFocusColor() const { return d->bubbleFocusColor; }
HB_SIMPLE_SETTER(BubbleFocusColor, bubbleFocusColor, quint32)

VelmoraHintbox::ButtonTyps HelpAssistent::BubbleButtons() const { return d->bubbleButtons; }
void HelpAssistent::setBubbleButtons(ButtonTyps value)
{
    d->bubbleButtons = value;
    emit PropertyChanged(QStringLiteral("BubbleButtons"));
    if (static_cast<int>(d->bubbleButtons) < static_cast<int>(d->bubbleDefaultButton)) {
        d->bubbleDefaultButton = meOne;
        emit PropertyChanged(QStringLiteral("BubbleDefaultButton"));
    }
}

QString HelpAssistent::AssistTitle() const { return d->title; }

bool HelpAssistent::MoveAnimation() const { return d->moveAnimation; }
HB_SIMPLE_SETTER(MoveAnimation, moveAnimation, bool)
bool HelpAssistent::MoveOnlyDesktop() const { return d->moveOnlyDesktop; }
HB_SIMPLE_SETTER(MoveOnlyDesktop, moveOnlyDesktop, bool)
VelmoraHintbox::Animations HelpAssistent::AssistOpenAnimation() const { return d->openAnimation; }
HB_SIMPLE_SETTER(AssistOpenAnimation, openAnimation, VelmoraHintbox::Animations)
VelmoraHintbox::Directions HelpAssistent::AssistOpenDirection() const { return d->openDirection; }
HB_SIMPLE_SETTER(AssistOpenDirection, openDirection, VelmoraHintbox::Directions)
QWidget* HelpAssistent::AssistOpenObject() const { return d->openObject; }
void HelpAssistent::setAssistOpenObject(QWidget* value) { d->openObject = value; }
VelmoraHintbox::Animations HelpAssistent::AssistCloseAnimation() const { return d->closeAnimation; }
HB_SIMPLE_SETTER(AssistCloseAnimation, closeAnimation, VelmoraHintbox::Animations)
VelmoraHintbox::Directions HelpAssistent::AssistCloseDirection() const { return d->closeDirection; }
HB_SIMPLE_SETTER(AssistCloseDirection, closeDirection, VelmoraHintbox::Directions)
QWidget* HelpAssistent::AssistCloseObject() const { return d->closeObject; }
void HelpAssistent::setAssistCloseObject(QWidget* value) { d->closeObject = value; }
quint32 HelpAssistent::BubbleRectangleColor() const { return d->bubbleRectangleColor; }
HB_SIMPLE_SETTER(BubbleRectangleColor, bubbleRectangleColor, quint32)
QFont HelpAssistent::BubbleFont() const { return d->bubbleFont; }
HB_SIMPLE_SETTER(BubbleFont, bubbleFont, const QFont&)
quint32 HelpAssistent::BubbleFontColor() const { return d->bubbleFontColor; }
HB_SIMPLE_SETTER(BubbleFontColor, bubbleFontColor, quint32)
quint32 HelpAssistent::BubbleLineColor() const { return d->bubbleLineColor; }
HB_SIMPLE_SETTER(BubbleLineColor, bubbleLineColor, quint32)
VelmoraHintbox::MessageIcons HelpAssistent::BubbleIcon() const { return d->bubbleIcon; }
HB_SIMPLE_SETTER(BubbleIcon, bubbleIcon, VelmoraHintbox::MessageIcons)
quint32 HelpAssistent::BubbleBackColor() const { return d->bubbleBackColor; }
HB_SIMPLE_SETTER(BubbleBackColor, bubbleBackColor, quint32)

#define HB_BUTTON_SETTINGS(n)                                                                                  \
    QString HelpAssistent::BubbleBtn##n##Caption() const { return d->buttons[n - 1].caption; }                 \
    HB_SIMPLE_SETTER(BubbleBtn##n##Caption, buttons[n - 1].caption, const QString&)                            \
    QFont HelpAssistent::BubbleBtn##n##Font() const { return d->buttons[n - 1].font; }                         \
    HB_SIMPLE_SETTER(BubbleBtn##n##Font, buttons[n - 1].font, const QFont&)                                    \
    quint32 HelpAssistent::BubbleBtn##n##FontColor() const { return d->buttons[n - 1].fontColor; }             \
    HB_SIMPLE_SETTER(BubbleBtn##n##FontColor, buttons[n - 1].fontColor, quint32)                               \
    quint32 HelpAssistent::BubbleBtn##n##Color() const { return d->buttons[n - 1].color; }                     \
    HB_SIMPLE_SETTER(BubbleBtn##n##Color, buttons[n - 1].color, quint32)                                       \
    VelmoraHintbox::AligmentTyp HelpAssistent::BubbleBtn##n##Aligment() const { return d->buttons[n - 1].aligment; } \
    HB_SIMPLE_SETTER(BubbleBtn##n##Aligment, buttons[n - 1].aligment, VelmoraHintbox::AligmentTyp)

HB_BUTTON_SETTINGS(1)
HB_BUTTON_SETTINGS(2)
HB_BUTTON_SETTINGS(3)

double HelpAssistent::AssistCloseSleep() const { return d->closeSleep; }
void HelpAssistent::setAssistCloseSleep(double seconds)
{
    // Only 0 to 5 seconds are taken; anything else is ignored without an error.
    if (!(seconds >= 0 && seconds <= 5))
        return;
    d->closeSleep = seconds;
    emit PropertyChanged(QStringLiteral("AssistCloseSleep"));
}

bool HelpAssistent::BubbleAnimation() const { return d->bubbleAnimation; }
int HelpAssistent::BubbleAnimationSteps() const { return d->bubbleAnimationSteps; }
int HelpAssistent::BubbleAnimationRadiusX() const { return d->bubbleAnimationRadiusX; }
int HelpAssistent::BubbleAnimationRadiusY() const { return d->bubbleAnimationRadiusY; }
quint32 HelpAssistent::BubbleAnimationLineColor() const { return d->bubbleAnimationLineColor; }
QFont HelpAssistent::AssistTitleFont() const { return d->titleFont; }
HB_SIMPLE_SETTER(AssistTitleFont, titleFont, const QFont&)

// ---- persistence --------------------------------------------------------------------------

namespace {

QVariant Int16(int v) { return QVariant::fromValue<short>(static_cast<short>(v)); }
QVariant Int32(quint32 v) { return QVariant::fromValue<int>(static_cast<int>(v)); }

} // namespace

void HelpAssistent::WriteProperties(platform::PropertyBag& bag) const
{
    const QFont ambient = parentWidget() ? parentWidget()->font() : font();
    bag.WriteProperty(QStringLiteral("AssistTitleFont"), d->titleFont, ambient);
    bag.WriteProperty(QStringLiteral("AssistOpenAnimation"), Int32(d->openAnimation), Int32(anNo));
    bag.WriteProperty(QStringLiteral("AssistOpenDirection"), Int32(d->openDirection), Int32(diMidCenter));
    bag.WriteProperty(QStringLiteral("AssistCloseAnimation"), Int32(d->closeAnimation), Int32(anNo));
    bag.WriteProperty(QStringLiteral("AssistCloseDirection"), Int32(d->closeDirection), Int32(diMidCenter));
    bag.WriteProperty(QStringLiteral("AssistCloseSleep"), d->closeSleep, 0.0);
    bag.WriteProperty(QStringLiteral("MoveAnimation"), d->moveAnimation, true);
    bag.WriteProperty(QStringLiteral("MoveOnlyDesktop"), d->moveOnlyDesktop, true);
    bag.WriteProperty(QStringLiteral("BubbleAnimation"), d->bubbleAnimation, true);
    bag.WriteProperty(QStringLiteral("BubbleAnimationSteps"), Int16(d->bubbleAnimationSteps), Int16(10));
    bag.WriteProperty(QStringLiteral("BubbleAnimationRadiusX"), Int32(static_cast<quint32>(d->bubbleAnimationRadiusX)), Int32(150));
    bag.WriteProperty(QStringLiteral("BubbleAnimationRadiusY"), Int32(static_cast<quint32>(d->bubbleAnimationRadiusY)), Int32(150));
    bag.WriteProperty(QStringLiteral("BubbleAnimationLineColor"), Int32(d->bubbleAnimationLineColor), Int32(0));
    bag.WriteProperty(QStringLiteral("AssistTitle"), d->title, QStringLiteral("DiveVud"));
    bag.WriteProperty(QStringLiteral("BubbleRectangleColor"), Int32(d->bubbleRectangleColor), Int32(0));
    bag.WriteProperty(QStringLiteral("BubbleFont"), d->bubbleFont, ambient);
    bag.WriteProperty(QStringLiteral("BubbleFontColor"), Int32(d->bubbleFontColor), Int32(0));
    bag.WriteProperty(QStringLiteral("BubbleLineColor"), Int32(d->bubbleLineColor), Int32(0));
    bag.WriteProperty(QStringLiteral("BubbleIcon"), Int32(d->bubbleIcon), Int32(msNone));
    bag.WriteProperty(QStringLiteral("BubbleBackColor"), Int32(d->bubbleBackColor), Int32(kPaleYellow));
    bag.WriteProperty(QStringLiteral("BubbleDefaultButton"), Int32(d->bubbleDefaultButton), Int32(meOne));
    bag.WriteProperty(QStringLiteral("BubbleFocusColor"), Int32(d->bubbleFocusColor), Int32(0));
    bag.WriteProperty(QStringLiteral("BubbleButtons"), Int32(d->bubbleButtons), Int32(meOne));
    const char* captions[] = {"Ok", "No", "Cancel"};
    for (int i = 0; i < 3; ++i)
        bag.WriteProperty(QStringLiteral("BubbleBtn%1Caption").arg(i + 1), d->buttons[i].caption,
                          QString::fromLatin1(captions[i]));
    for (int i = 0; i < 3; ++i)
        bag.WriteProperty(QStringLiteral("BubbleBtn%1Font").arg(i + 1), d->buttons[i].font, ambient);
    for (int i = 0; i < 3; ++i)
        bag.WriteProperty(QStringLiteral("BubbleBtn%1FontColor").arg(i + 1), Int32(d->buttons[i].fontColor), Int32(0));
    for (int i = 0; i < 3; ++i)
        bag.WriteProperty(QStringLiteral("BubbleBtn%1Color").arg(i + 1), Int32(d->buttons[i].color), Int32(kPaleYellow));
    for (int i = 0; i < 3; ++i)
        bag.WriteProperty(QStringLiteral("BubbleBtn%1Aligment").arg(i + 1), Int32(d->buttons[i].aligment),
                          Int32(alToMiddle));
}

void HelpAssistent::ReadProperties(const platform::PropertyBag& bag)
{
    // Reading sets the fields directly: no side effects, no validation.
    const QFont ambient = parentWidget() ? parentWidget()->font() : font();
    auto font = [&](const char* key) {
        const QVariant v = bag.ReadProperty(QString::fromLatin1(key));
        return v.metaType().id() == QMetaType::QFont ? v.value<QFont>() : ambient;
    };
    auto number = [&](const QString& key, qint64 def) { return bag.ReadProperty(key, def).toLongLong(); };
    auto u32 = [&](const QString& key, quint32 def) { return static_cast<quint32>(number(key, static_cast<qint32>(def))); };

    d->titleFont = font("AssistTitleFont");
    d->openAnimation = static_cast<Animations>(number(QStringLiteral("AssistOpenAnimation"), anNo));
    d->openDirection = static_cast<Directions>(number(QStringLiteral("AssistOpenDirection"), diMidCenter));
    d->closeAnimation = static_cast<Animations>(number(QStringLiteral("AssistCloseAnimation"), anNo));
    d->closeDirection = static_cast<Directions>(number(QStringLiteral("AssistCloseDirection"), diMidCenter));
    d->closeSleep = bag.ReadProperty(QStringLiteral("AssistCloseSleep"), 0.0).toDouble();
    d->moveAnimation = bag.ReadProperty(QStringLiteral("MoveAnimation"), true).toBool();
    d->moveOnlyDesktop = bag.ReadProperty(QStringLiteral("MoveOnlyDesktop"), true).toBool();
    d->bubbleAnimation = bag.ReadProperty(QStringLiteral("BubbleAnimation"), true).toBool();
    d->bubbleAnimationSteps = static_cast<int>(number(QStringLiteral("BubbleAnimationSteps"), 10));
    d->bubbleAnimationRadiusX = static_cast<int>(number(QStringLiteral("BubbleAnimationRadiusX"), 150));
    d->bubbleAnimationRadiusY = static_cast<int>(number(QStringLiteral("BubbleAnimationRadiusY"), 150));
    d->bubbleAnimationLineColor = u32(QStringLiteral("BubbleAnimationLineColor"), 0);
    d->title = bag.ReadProperty(QStringLiteral("AssistTitle"), QStringLiteral("DiveVud")).toString();
    d->bubbleRectangleColor = u32(QStringLiteral("BubbleRectangleColor"), 0);
    d->bubbleFont = font("BubbleFont");
    d->bubbleFontColor = u32(QStringLiteral("BubbleFontColor"), 0);
    d->bubbleLineColor = u32(QStringLiteral("BubbleLineColor"), 0);
    d->bubbleIcon = static_cast<MessageIcons>(number(QStringLiteral("BubbleIcon"), msNone));
    d->bubbleBackColor = u32(QStringLiteral("BubbleBackColor"), kPaleYellow);
    d->bubbleDefaultButton = static_cast<ButtonTyps>(number(QStringLiteral("BubbleDefaultButton"), meOne));
    d->bubbleFocusColor = u32(QStringLiteral("BubbleFocusColor"), 0);
    d->bubbleButtons = static_cast<ButtonTyps>(number(QStringLiteral("BubbleButtons"), meOne));
    const char* captions[] = {"Ok", "No", "Cancel"};
    for (int i = 0; i < 3; ++i)
        d->buttons[i].caption = bag.ReadProperty(QStringLiteral("BubbleBtn%1Caption").arg(i + 1),
                                                 QString::fromLatin1(captions[i])).toString();
    for (int i = 0; i < 3; ++i)
        d->buttons[i].font = font(QStringLiteral("BubbleBtn%1Font").arg(i + 1).toLatin1().constData());
    for (int i = 0; i < 3; ++i)
        d->buttons[i].fontColor = u32(QStringLiteral("BubbleBtn%1FontColor").arg(i + 1), 0);
    for (int i = 0; i < 3; ++i)
        d->buttons[i].color = u32(QStringLiteral("BubbleBtn%1Color").arg(i + 1), kPaleYellow);
    for (int i = 0; i < 3; ++i)
        d->buttons[i].aligment =
            static_cast<AligmentTyp>(number(QStringLiteral("BubbleBtn%1Aligment").arg(i + 1), alToMiddle));
}

void HelpAssistent::ShowAboutBox()
{
    hbctl::ShowAboutBox(this);
}
