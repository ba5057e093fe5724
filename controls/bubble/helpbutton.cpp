// SPDX-License-Identifier: MIT
#include "helpbutton.h"
#include "helpbutton_p.h"
#include "accessible.h"
#include "presstracking_p.h"

#include "captionfont.h"
#include "devicepixels_p.h"
#include "mirror.h"
#include "resources.h"

#include "controls/common/aboutbox.h"
#include "controls/common/funktionen.h"
#include "platform/colour.h"
#include "platform/control.h"
#include "platform/events.h"
#include "platform/geometry.h"
#include "platform/keys.h"
#include "platform/label.h"
#include "platform/mousepointer.h"
#include "platform/numeric.h"
#include "platform/screen.h"
#include "platform/shape.h"
#include "platform/textrun.h"
#include "shared/textroutines.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QThread>

#include <cmath>

namespace {

constexpr quint32 kDefaultBackColor = 0x00C0FFFF;
constexpr quint32 kDefaultButtonColor = 0x00C0FFFF;
constexpr quint32 kDefaultBorderColor = 0x00C0C0C0;
constexpr quint32 kDefaultHightLight1 = 0x00FFFFFF;
constexpr quint32 kDefaultHightLight2 = 0x00808080;
constexpr quint32 kDefaultFontGray = 0x00808080;
// The button's fixed height in pixels; Repaint() resizes the widget back to it whatever height a
// form gives it.
constexpr int kHeightPx = 22;

// Twips per horizontal screen pixel. Repaint() uses it to turn the 19-pixel left margin into the
// twips the caption box is placed in.
int Tpx() { return platform::Screen::TwipsPerPixelX(); }

// Colours are kept in the property bag as signed 32-bit numbers, and ToColour() turns them back.
// Example: 0x80000008 is stored as -2147483640, and toLongLong() cast to quint32 gives 0x80000008
// again, so system-colour values survive the round trip.
QVariant Long(quint32 v) { return QVariant::fromValue<int>(static_cast<int>(v)); }
quint32 ToColour(const QVariant& v) { return static_cast<quint32>(v.toLongLong()); }


} // namespace

HelpButton::Private::Private(HelpButton* owner) : q(owner) {}

// Picks the template frame: 0 highlighted, 1 pressed, 2 normal, 3 disabled. The mouse over the
// button, or force, gives 0 or 1 depending on pressed. Otherwise enable decides between 2 and 3,
// so a disabled button shows frame 3 only while the mouse is away.
int HelpButton::Private::Frame(bool force) const
{
    if (hover || force)
        return pressed ? 1 : 0;
    return enable ? 2 : 3;
}

void HelpButton::Private::BuildSkin()
{
    // Rebuilds the skin from the template resource each time, so every colour setting starts from
    // the original key colours rather than from the last recolouring.
    platform::Picture picture = hbctl::LoadResBitmap(100);
    // Each key colour in turn; a new colour equal to a later key is replaced again.
    const std::pair<platform::Colour, platform::Colour> keys[] = {
        {platform::Rgb(255, 0, 0), surface.BackColor()},     {platform::Rgb(0, 255, 0), buttonColor},
        {platform::Rgb(255, 0, 255), borderColor},           {platform::Rgb(255, 255, 0), hightLightColor1},
        {platform::Rgb(128, 0, 128), hightLightColor2},
    };
    for (const auto& [from, to] : keys)
        picture = BMPTrans1->CreateTransparentBitmap(picture, from, to);
    skin = picture;
}

void HelpButton::Private::Repaint(bool force)
{
    // ready is set only in showEvent(), so nothing is drawn before the first show. The repainting
    // flag stops the resize below from re-entering through resizeEvent().
    if (!ready || repainting)
        return;
    repainting = true;
    const QImage& sk = skin.Image();
    // The template holds four frames, each 25 pixels wide, and a narrower or missing skin paints
    // nothing.
    if (!sk.isNull() && sk.width() >= 101) {
        const int f = Frame(force);
        const int w = q->width();
        const int h = sk.height();
        // The surface keeps its height when it is already tall enough, and only the width must
        // match the widget.
        if (surface.WidthPx() != w || surface.HeightPx() < h)
            surface.ResizePx(w, std::max(q->height(), h));
        // Left cap with the ball, right cap, and the one body column stretched between.
        surface.CopyFromPx(sk, 25 * f, 0, 17, h, 0, 0);
        // Example for frame 2 at width 100: the left cap copies x 50 to 66, the right cap copies x
        // 65 to 74 to 90, and the body column x 66 fills 17 to 90, because bodyEnd is min(17 + 74,
        // 100) = 91.
        surface.CopyFromPx(sk, 25 * f + 15, 0, 10, h, w - 10, 0);
        const int bodyEnd = std::min(17 + (w - 26), surface.WidthPx());
        for (int y = 0; y < h && bodyEnd > 17; ++y) {
            const QRgb pixel = sk.pixel(25 * f + 16, y);
            auto* row = reinterpret_cast<QRgb*>(surface.Image().scanLine(y));
            std::fill(row + 17, row + bodyEnd, pixel);
        }
        // Right to left: the ball at the right end.
        const bool mirrored = hbctl::IsMirrored(q);
        // Mirroring is done after the capsule is assembled, so caps and body are drawn the same
        // way in both directions.
        if (mirrored)
            surface.Image() = hbctl::MirroredPicture(surface.Image());

        // This resize raises resizeEvent(), which reaches Repaint() again and returns at once
        // because repainting is set.
        if (q->height() != kHeightPx)
            q->resize(q->width(), kHeightPx);

        // The caption box.
        const double width = platform::WidthOf(q);
        const double height = platform::HeightOf(q);
        const double labelWidth = platform::WidthOf(Label1);
        const double labelHeight = platform::HeightOf(Label1);
        double left = platform::LeftOf(Label1);
        // An unknown alignment keeps the label's current left. alToRight leaves 200 twips at the
        // right end.
        switch (alignment) {
        case VelmoraHintbox::alToLeft: left = 19.0 * Tpx(); break;
        case VelmoraHintbox::alToMiddle: left = (width - labelWidth) / 2; break;
        case VelmoraHintbox::alToRight: left = width - labelWidth - 200; break;
        default: break;
        }
        double top = (height - labelHeight) / 2;
        // The pressed look shifts the caption 10 twips right and down.
        if (pressed)
            left += 10, top += 10;
        if (mirrored)
            left = hbctl::MirroredLeft(left, labelWidth, width);
        platform::MoveTo(Label1, left, top);

        PlaceFocus();
        // The device-scaled copy is made before the caption is drawn, because DrawCaption() writes
        // the text into both images.
        sharp = hbctl::ScaledForDevice(surface.Image(), q->devicePixelRatioF());
        DrawCaption();
        // Taken after the caption is drawn, because painting into a QImage changes its cache key.
        sharpKey = surface.Image().cacheKey();
        q->update();
    }
    repainting = false;
    // Pending events run after every repaint, including those queued by the resize above.
    platform::DoEvents();
}

void HelpButton::Private::PlaceFocus()
{
    // Auto size makes the label's width match its caption before the focus rectangle is sized from
    // it.
    Label1->setAutoSize(true);
    Shape1->setVisible(focused);
    // 50 before the caption and 35 after it, the other way round when mirrored.
    const double width = platform::WidthOf(Label1) + 85;
    const double left = hbctl::IsMirrored(q) ? platform::LeftOf(Label1) - 35 : platform::LeftOf(Label1) - 50;
    platform::MoveTo(Shape1, left, platform::TopOf(Label1), width, platform::HeightOf(Label1));
}

// The label stays hidden and serves only for layout and font, while the text itself is drawn into
// the button's pictures.
void HelpButton::Private::DrawCaption()
{
    const QString caption = Label1->Caption();
    // marker is the position of the "|" in the caption, which after its removal is the index of
    // the letter that followed it. Example: "E|xit" gives marker 1 and text "Exit", so the key is
    // 'x'. For "Exit|" marker equals the length, and there is no key.
    const qsizetype marker = caption.indexOf(QLatin1Char('|'));
    const QString text = shared::ReplaceText(caption, QStringLiteral("|"), QString(), shared::kIgnoringCase);
    SetAccessKey(marker >= 0 && marker < text.size() ? text.at(marker) : QChar());

    surface.setFont(Label1->font());
    const QFont font = hbctl::CaptionFont(Label1->font());
    QFont underlined = font;
    underlined.setUnderline(true);
    const QFontMetrics fm(font);
    const int left = Label1->x();
    const int top = Label1->y();

    if (surface.Image().isNull())
        return;
    // The same text goes into the surface and into the device-scaled copy, so both show the
    // caption whichever one is painted.
    for (QImage* target : {&surface.Image(), &sharp}) {
        if (target->isNull())
            continue;
        QPainter p(target);
        p.setPen(platform::ToQColor(enable ? fontColor : fontGrayColor));
        if (!platform::DrawsPerCharacter(text)) {
            // Joined, reordered or marked scripts: shaped as a whole, the key underlined.
            p.setFont(font);
            platform::DrawShapedLine(p, left, top + fm.ascent(), text, marker);
            continue;
        }
        // One character at a time, each placed after the width of the text before it, so
        // the access key can be underlined on its own.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const bool key = i == marker;
            p.setFont(key ? underlined : font);
            // Each character's x is the width of the text before it in the plain font, so an
            // underlined key doesn't shift the letters after it.
            const int x = left + fm.horizontalAdvance(text.left(i));
            p.drawText(x, top + fm.ascent(), QString(text.at(i)));
        }
    }
}

// Keys are compared in upper case, so "e|xit" and "E|xit" keep the same shortcut without releasing
// and grabbing it again.
void HelpButton::Private::SetAccessKey(QChar key)
{
    key = key.toUpper();
    if (key == accessKey)
        return;
    if (accessKeyShortcut)
        q->releaseShortcut(accessKeyShortcut);
    accessKeyShortcut = 0;
    accessKey = key;
    // A missing or blank key leaves the button without an Alt shortcut.
    if (!key.isNull() && !key.isSpace())
        accessKeyShortcut = q->grabShortcut(QKeySequence(static_cast<int>(Qt::ALT) | key.unicode()));
}

void HelpButton::Private::ReleaseCapture()
{
    hbctl::press::ReleaseCapture(q);
}

void HelpButton::Private::Flash()
{
    hbctl::press::Flash(q, this);
}

// PropertyChanged is raised even when AutoRefresh is off. If the skin can't be built, the old
// picture is kept and nothing is repainted.
void HelpButton::Private::ChangedAndRefresh(const char* name)
{
    Changed(name);
    if (!autoRefresh)
        return;
    try {
        BuildSkin();
    } catch (...) {
        return; // the skin stays as it was
    }
    Repaint(false);
}

HelpButton::HelpButton(QWidget* parent) : QWidget(parent), d(std::make_unique<HelpButton::Private>(this))
{
    d->surface.setScaleMode(platform::Surface::ScaleMode::Pixels);
    d->surface.setBackColor(kDefaultBackColor);
    d->Label1 = new platform::Label(this);
    d->Label1->setObjectName(QStringLiteral("Label1"));
    d->Label1->setAutoSize(true);
    d->Label1->setCaption(QStringLiteral("HelpButton"));
    d->Label1->hide();
    d->Shape1 = new platform::Shape(this);
    d->Shape1->setObjectName(QStringLiteral("Shape1"));
    // The focus rectangle stays hidden until PlaceFocus() sees the focus.
    d->Shape1->setBorderStyle(3);
    d->Shape1->setBorderColor(platform::syscolour::WindowText);
    d->Shape1->hide();
    d->BMPTrans1 = new hbctl::BMPTrans(this);
    // paintEvent() fills the whole rectangle, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking lets the highlighted look follow the mouse without a button held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    hbctl::a11y::Install();
    d->changes.Start(this);
}

HelpButton::~HelpButton()
{
    d->ReleaseCapture();
}

QString HelpButton::Caption() const { return d->Label1->Caption(); }

void HelpButton::setCaption(const QString& value)
{
    const hbctl::ChangeReport report(d->changes);
    // A caption with two or more "|" is refused before anything changes, so no signal is raised
    // and the old caption and access key stay.
    if (shared::CountOf(value, QStringLiteral("|")) > 1)
        return;
    d->Label1->setCaption(value);
    hbctl::a11y::NameChanged(this);
    d->ChangedAndRefresh("Caption");
}

VelmoraHintbox::AligmentTyp HelpButton::Aligment() const { return static_cast<VelmoraHintbox::AligmentTyp>(d->alignment); }

void HelpButton::setAligment(VelmoraHintbox::AligmentTyp value) { setAligment(static_cast<int>(value)); }

void HelpButton::setAligment(int value)
{
    const hbctl::ChangeReport report(d->changes);
    // Any number is kept, and Repaint() treats values it doesn't know by leaving the caption where
    // it was.
    d->alignment = value;
    d->ChangedAndRefresh("Aligment");
}

quint32 HelpButton::BackColor() const { return d->surface.BackColor(); }

void HelpButton::setBackColor(quint32 value)
{
    const hbctl::ChangeReport report(d->changes);
    d->surface.setBackColor(value);
    d->ChangedAndRefresh("BackColor");
}

void HelpButton::Refresh(bool Zwang)
{
    const hbctl::ChangeReport report(d->changes);
    // Only repaints and never calls BuildSkin(), so colours set while AutoRefresh was off stay
    // undrawn.
    d->Repaint(Zwang);
}

quint32 HelpButton::ButtonColor() const { return d->buttonColor; }
void HelpButton::setButtonColor(quint32 value)
{
    const hbctl::ChangeReport report(d->changes);
    d->buttonColor = value;
    d->ChangedAndRefresh("ButtonColor");
}

quint32 HelpButton::BorderColor() const { return d->borderColor; }
void HelpButton::setBorderColor(quint32 value)
{
    const hbctl::ChangeReport report(d->changes);
    d->borderColor = value;
    d->ChangedAndRefresh("BorderColor");
}

quint32 HelpButton::HightLightColor1() const { return d->hightLightColor1; }
void HelpButton::setHightLightColor1(quint32 value)
{
    const hbctl::ChangeReport report(d->changes);
    d->hightLightColor1 = value;
    d->ChangedAndRefresh("HightLightColor1");
}

quint32 HelpButton::HightLightColor2() const { return d->hightLightColor2; }
void HelpButton::setHightLightColor2(quint32 value)
{
    const hbctl::ChangeReport report(d->changes);
    d->hightLightColor2 = value;
    d->ChangedAndRefresh("HightLightColor2");
}

VelmoraHintbox::MousePointers HelpButton::MousePointer() const
{
    return static_cast<VelmoraHintbox::MousePointers>(d->mousePointer);
}

void HelpButton::setMousePointer(VelmoraHintbox::MousePointers value) { setMousePointer(static_cast<int>(value)); }
void HelpButton::setMousePointer(int value)
{
    const hbctl::ChangeReport report(d->changes);
    // The conversion comes before the assignment, so when it throws for an overflowing value the
    // old pointer stays.
    d->mousePointer = platform::ToInt16(value);
    platform::ApplyMousePointer(this, d->mousePointer, d->mouseIcon);
    d->Changed("MousePointer");
}

QImage HelpButton::MouseIcon() const { return d->mouseIcon; }
void HelpButton::setMouseIcon(const QImage& value)
{
    const hbctl::ChangeReport report(d->changes);
    d->mouseIcon = value;
    platform::ApplyMousePointer(this, d->mousePointer, d->mouseIcon);
    d->Changed("MouseIcon");
}

QFont HelpButton::Font() const { return d->Label1->font(); }
void HelpButton::setFont(const QFont& value)
{
    const hbctl::ChangeReport report(d->changes);
    d->Label1->setFont(value);
    d->ChangedAndRefresh("Font");
}

quint32 HelpButton::FontColor() const { return d->fontColor; }
void HelpButton::setFontColor(quint32 value)
{
    const hbctl::ChangeReport report(d->changes);
    d->fontColor = value;
    d->ChangedAndRefresh("FontColor");
}

quint32 HelpButton::FontGrayColor() const { return d->fontGrayColor; }
void HelpButton::setFontGrayColor(quint32 value)
{
    const hbctl::ChangeReport report(d->changes);
    d->fontGrayColor = value;
    d->ChangedAndRefresh("FontGrayColor");
}

bool HelpButton::Enable() const { return d->enable; }
void HelpButton::setEnable(bool value)
{
    const hbctl::ChangeReport report(d->changes);
    // The flag changes which frame Frame() picks, so the skin is rebuilt like the other settings
    // when AutoRefresh is on.
    d->enable = value;
    d->Changed("Enable");
    setEnabled(value);
    if (d->autoRefresh) {
        try {
            d->BuildSkin();
        } catch (...) {
            return;
        }
        d->Repaint(false);
    }
}

bool HelpButton::AutoRefresh() const { return d->autoRefresh; }
void HelpButton::setAutoRefresh(bool value)
{
    const hbctl::ChangeReport report(d->changes);
    // Turning it on draws nothing by itself, and earlier settings appear at the next show or the
    // next setting.
    d->autoRefresh = value;
    d->Changed("AutoRefresh");
}

// The focus colour is held only by the focus rectangle's border.
quint32 HelpButton::FocusColor() const { return d->Shape1->BorderColor(); }
void HelpButton::setFocusColor(quint32 value)
{
    const hbctl::ChangeReport report(d->changes);
    d->Shape1->setBorderColor(value);
    d->Changed("FocusColor");
}

void HelpButton::GotoLink(const QString& Link) { hbctl::OpenLink(this, Link); }

void HelpButton::ShowAboutBox() { hbctl::ShowAboutBox(this); }

void HelpButton::ReadProperties(const VelmoraHintbox::PropertyBag& bag)
{
    const hbctl::ChangeReport report(d->changes);
    d->surface.setBackColor(ToColour(bag.ReadProperty(QStringLiteral("BackColor"), Long(kDefaultBackColor))));
    d->buttonColor = ToColour(bag.ReadProperty(QStringLiteral("ButtonColor"), Long(kDefaultButtonColor)));
    d->borderColor = ToColour(bag.ReadProperty(QStringLiteral("BorderColor"), Long(kDefaultBorderColor)));
    d->hightLightColor1 = ToColour(bag.ReadProperty(QStringLiteral("HightLightColor1"), Long(kDefaultHightLight1)));
    d->hightLightColor2 = ToColour(bag.ReadProperty(QStringLiteral("HightLightColor2"), Long(kDefaultHightLight2)));
    d->Label1->setCaption(bag.ReadProperty(QStringLiteral("Caption"), QStringLiteral("HelpButton")).toString());
    d->alignment = platform::ToInt32(bag.ReadProperty(QStringLiteral("Aligment"), 0).toDouble());
    // Read as a number and narrowed to 16 bits, which throws for a saved value out of range.
    d->mousePointer = platform::ToInt16(bag.ReadProperty(QStringLiteral("MousePointer"), 0).toDouble());
    d->mouseIcon = bag.ReadProperty(QStringLiteral("MouseIcon")).value<QImage>();
    // Applied only once both pointer and icon are read, so a custom pointer finds its icon.
    platform::ApplyMousePointer(this, d->mousePointer, d->mouseIcon);
    // The font default is the parent's font, or the button's own when it has no parent.
    const QFont ambient = parentWidget() ? parentWidget()->font() : QWidget::font();
    d->Label1->setFont(bag.ReadProperty(QStringLiteral("Font"), ambient).value<QFont>());
    d->fontColor = ToColour(bag.ReadProperty(QStringLiteral("FontColor"), 0));
    d->fontGrayColor = ToColour(bag.ReadProperty(QStringLiteral("FontGrayColor"), Long(kDefaultFontGray)));
    d->enable = bag.ReadProperty(QStringLiteral("Enable"), true).toBool();
    setEnabled(d->enable);
    d->autoRefresh = bag.ReadProperty(QStringLiteral("AutoRefresh"), false).toBool();
    // Defaults to 0, unlike the constructor's window-text colour, to match WriteProperties().
    d->Shape1->setBorderColor(ToColour(bag.ReadProperty(QStringLiteral("FocusColor"), 0)));
}

void HelpButton::WriteProperties(VelmoraHintbox::PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("BackColor"), Long(BackColor()), Long(kDefaultBackColor));
    bag.WriteProperty(QStringLiteral("ButtonColor"), Long(d->buttonColor), Long(kDefaultButtonColor));
    bag.WriteProperty(QStringLiteral("BorderColor"), Long(d->borderColor), Long(kDefaultBorderColor));
    bag.WriteProperty(QStringLiteral("HightLightColor1"), Long(d->hightLightColor1), Long(kDefaultHightLight1));
    bag.WriteProperty(QStringLiteral("HightLightColor2"), Long(d->hightLightColor2), Long(kDefaultHightLight2));
    bag.WriteProperty(QStringLiteral("Caption"), Caption(), QStringLiteral("HelpButton"));
    bag.WriteProperty(QStringLiteral("Aligment"), d->alignment, 0);
    // Saved as a 16-bit value, matching the range setMousePointer() accepts.
    bag.WriteProperty(QStringLiteral("MousePointer"), QVariant::fromValue<short>(static_cast<short>(d->mousePointer)),
                      QVariant::fromValue<short>(0));
    // An empty icon is saved as an empty value.
    bag.WriteProperty(QStringLiteral("MouseIcon"), d->mouseIcon.isNull() ? QVariant() : QVariant(d->mouseIcon));
    bag.WriteProperty(QStringLiteral("Font"), Font());
    bag.WriteProperty(QStringLiteral("FontColor"), Long(d->fontColor), 0);
    bag.WriteProperty(QStringLiteral("FontGrayColor"), Long(d->fontGrayColor), Long(kDefaultFontGray));
    bag.WriteProperty(QStringLiteral("Enable"), d->enable, true);
    bag.WriteProperty(QStringLiteral("AutoRefresh"), d->autoRefresh, false);
    bag.WriteProperty(QStringLiteral("FocusColor"), Long(FocusColor()), 0);
}

bool HelpButton::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        auto* shortcut = static_cast<QShortcutEvent*>(event);
        // Only the shortcut grabbed by SetAccessKey() presses the button. Any other shortcut goes
        // to QWidget.
        if (d->accessKeyShortcut && shortcut->shortcutId() == d->accessKeyShortcut) {
            d->Flash();
            return true;
        }
    }
    return QWidget::event(event);
}

void HelpButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The fill covers any area the painted picture does not reach, such as before the first show.
    p.fillRect(rect(), platform::ToQColor(d->surface.BackColor()));
    p.drawImage(0, 0, hbctl::ForDevice(d->surface.Image(), d->sharp, d->sharpKey, devicePixelRatioF()));
}

void HelpButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The surface follows the new size before Repaint(), which then sets the height back to 22
    // pixels.
    d->surface.ResizePx(width(), height());
    d->Repaint(false);
}

void HelpButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A change of direction repaints from the existing skin, and Repaint() mirrors it.
    if (event->type() == QEvent::LayoutDirectionChange)
        d->Repaint(false);
}

void HelpButton::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Setting ready first lets this first Repaint() draw. The skin is rebuilt here, which is when
    // colours stored with AutoRefresh off appear.
    d->ready = true;
    try {
        d->BuildSkin();
    } catch (...) {
        return;
    }
    d->Repaint(false);
}

void HelpButton::keyPressEvent(QKeyEvent* event)
{
    // Space is passed as a pressing key along with Enter.
    hbctl::press::KeyPress(this, d.get(), event, hbctl::press::SpacePresses);
}

void HelpButton::keyReleaseEvent(QKeyEvent* event)
{
    hbctl::press::KeyRelease(this, d.get(), event);
}

void HelpButton::mousePressEvent(QMouseEvent* event)
{
    hbctl::press::MousePress(this, d.get(), event);
}

void HelpButton::mouseReleaseEvent(QMouseEvent* event)
{
    hbctl::press::MouseRelease(this, d.get(), event);
}

void HelpButton::mouseMoveEvent(QMouseEvent* event)
{
    hbctl::press::MouseMove(this, d.get(), event);
}

void HelpButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Leaving ends the highlighted look and raises MouseOut().
    hbctl::press::Leave(this, d.get());
}

void HelpButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The focus state decides whether PlaceFocus() shows the focus rectangle.
    hbctl::press::Focus(d.get(), true);
}

void HelpButton::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    hbctl::press::Focus(d.get(), false);
}
