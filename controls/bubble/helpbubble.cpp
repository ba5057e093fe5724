// SPDX-License-Identifier: MIT
#include "helpbubble.h"

#include "accessible.h"
#include "bubbleshape.h"
#include "mirror.h"

#include "controls/common/aboutbox.h"
#include "controls/common/changefollower.h"
#include "platform/colour.h"
#include "platform/control.h"
#include "platform/events.h"
#include "platform/form.h"
#include "platform/geometry.h"
#include "platform/keys.h"
#include "platform/mousepointer.h"
#include "platform/numeric.h"
#include "platform/region.h"
#include "platform/screen.h"
#include "platform/surface.h"
#include "platform/usermode.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

// These defaults match BubbleShape's initialisers and serve twice: as the fallback when
// ReadProperties finds no value and as the default given to WriteProperty, so all three places
// must change together.
constexpr quint32 kDefaultBackColor = 0x00C0FFFF;
constexpr quint32 kDefaultRectangleColor = 0;
constexpr int kDefaultRadius = 130;
constexpr int kDefaultTriangle = 100;
constexpr int kDefaultOffSet = 100;

// Mouse positions go out in twips; with 15 twips per pixel, pixel column 10 reports 150.
float Tx(double px) { return static_cast<float>(px * platform::Screen::TwipsPerPixelX()); }
float Ty(double px) { return static_cast<float>(px * platform::Screen::TwipsPerPixelY()); }

// Colours are stored as a signed int and read back through a 64-bit value cut to 32 bits, so the
// bit pattern survives: 0x80000005 is stored as -2147483643 and comes back as 0x80000005.
QVariant Long(quint32 v) { return QVariant::fromValue<int>(static_cast<int>(v)); }
quint32 ToColour(const QVariant& v) { return static_cast<quint32>(v.toLongLong()); }

// The high byte of a plain colour is ignored when it is drawn, so it is ignored here too.
bool IsMaskColour(quint32 c) { return !platform::IsSystemColour(c) && (c & 0x00FFFFFFu) == HelpBubble::MaskColor; }

} // namespace

// Hidden: a nested class would otherwise share the exported class's visibility.
class Q_DECL_HIDDEN HelpBubble::Private {
public:
    // Holds all of the control's state; q is the widget that owns it.
    explicit Private(HelpBubble* owner) : q(owner) {}

    // Sizes the shape to the widget, paints Picture1, records which shape and direction it shows,
    // mirrors it when right to left, then builds the see-through image that paintEvent draws.
    void PaintBubble()
    {
        shape.widthTw = platform::WidthOf(q);
        shape.heightTw = platform::HeightOf(q);
        hbctl::PaintBubble(Picture1, shape, visible);
        // Copied after painting, because PaintBubble takes the shape by reference and may write
        // back a clamped radius; MakeRoundedForm compares against this copy.
        painted = shape;
        paintedMirrored = hbctl::IsMirrored(q);
        shownVisible = visible;
        if (paintedMirrored) {
            Picture1.Image() = hbctl::MirroredPicture(Picture1.Image());
            // Only the left edge moves when mirrored; top, width and height of the visible
            // rectangle stay those of the left-to-right drawing.
            shownVisible.left = static_cast<std::int64_t>(hbctl::MirroredLeft(
                static_cast<double>(visible.left), static_cast<double>(visible.width),
                static_cast<double>(hbctl::LastColumnTw(shape.widthTw))));
        }
        // The mask colour becomes see-through in the picture the control shows.
        const QImage& img = Picture1.Image();
        // Each pixel whose colour bytes equal the mask becomes fully transparent (0); every other
        // pixel gets alpha 0xFF, whatever its high byte held.
        shown = QImage(img.size(), QImage::Format_ARGB32_Premultiplied);
        const std::uint32_t mask = platform::ToPixel(hbctl::kBubbleMaskColour) & 0x00FFFFFFu;
        for (int y = 0; y < img.height(); ++y) {
            const auto* src = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
            auto* dst = reinterpret_cast<std::uint32_t*>(shown.scanLine(y));
            for (int x = 0; x < img.width(); ++x)
                dst[x] = (src[x] & 0x00FFFFFFu) == mask ? 0u : (src[x] | 0xFF000000u);
        }
        // Schedules paintEvent, which draws the shown image.
        q->update();
    }

    // Fills the containing form from its origin; skipped when autoSize is off or when the bubble
    // is itself the form, which would size it to itself.
    void ApplyAutoSize()
    {
        if (!autoSize)
            return;
        QWidget* form = platform::FormOf(q);
        if (form == q)
            return;
        platform::MoveTo(q, 0, 0);
        platform::SetHeight(q, platform::HeightOf(form));
        platform::SetWidth(q, platform::WidthOf(form));
    }

    // Records the property name with the follower; every setter makes this mark inside a
    // ChangeReport on the same follower.
    void Changed(const char* name) { changes.Mark(name); }

    HelpBubble* q;
    hbctl::ChangeFollower changes;
    hbctl::BubbleShape shape;
    // Compared with shape in MakeRoundedForm to decide whether Picture1 can serve as the picture
    // for the window region.
    hbctl::BubbleShape painted; // the shape that Picture1 shows
    bool paintedMirrored = false;
    hbctl::VisibleRect visible;      // of the left-to-right drawing
    // What TopVisible and the other accessors report.
    hbctl::VisibleRect shownVisible; // as drawn, mirrored or not
    // Applied by Refresh, by setAutoSize and, in a designer, on each resize.
    bool autoSize = false;
    // Kept within 16 bits through ToInt16 on every path that sets it.
    int mousePointer = 0;
    QImage mouseIcon;
    platform::Surface Picture1;
    // Null until the first PaintBubble; paintEvent draws nothing until then.
    QImage shown;
    // Set by a press of any button, cleared on every release; Click needs it together with a
    // left-button release inside the widget.
    bool pressedInside = false;
};

// Picture1 works in twips with the mask colour as background, so whatever the bubble leaves
// unpainted turns transparent in the shown image.
HelpBubble::HelpBubble(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>(this))
{
    d->Picture1.setScaleMode(platform::Surface::ScaleMode::Twips);
    d->Picture1.setFillStyle(platform::Surface::FillStyle::Solid);
    d->Picture1.setBackColor(hbctl::kBubbleMaskColour);
    // Without tracking, MouseMove would fire only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    hbctl::a11y::Install();
    // The bubble holds other controls: a click on its text or background leaves the focus
    // with the control that had it (the message's default button), as a dialog does.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // The previous focus is handed back only when it is a visible, enabled descendant that
        // takes tab focus; otherwise the bubble keeps the focus.
        if (now == this && old && isAncestorOf(old) && old->isVisible() && old->isEnabled() &&
            (old->focusPolicy() & Qt::TabFocus))
            old->setFocus(Qt::OtherFocusReason);
    });
    d->changes.Start(this);
}

HelpBubble::~HelpBubble() = default;

quint32 HelpBubble::BackColor() const { return d->shape.backColor; }

void HelpBubble::setBackColor(quint32 value)
{
    // The mask colour is refused without a change mark, since a body in that colour would turn
    // see-through; the report is still made on return.
    const hbctl::ChangeReport report(d->changes);
    if (IsMaskColour(value))
        return;
    d->shape.backColor = value;
    d->Changed("BackColor");
    d->PaintBubble();
}

quint32 HelpBubble::RectangleColor() const { return d->shape.rectangleColor; }

void HelpBubble::setRectangleColor(quint32 value)
{
    const hbctl::ChangeReport report(d->changes);
    if (IsMaskColour(value))
        return;
    d->shape.rectangleColor = value;
    d->Changed("RectangleColor");
    d->PaintBubble();
}

int HelpBubble::Radius() const { return d->shape.radius; }

void HelpBubble::setRadius(int value)
{
    const hbctl::ChangeReport report(d->changes);
    // The value is narrowed to 16 bits, then limited to half of H' rounded half to even. With
    // height 3210 and 15 twips per pixel, h is 3195 and 2000 becomes 1598. Only the height counts
    // here; painting also limits by width.
    double v = platform::ToInt16(value);
    const double h = static_cast<double>(platform::RoundHalfEven(platform::HeightOf(this) - platform::Screen::TwipsPerPixelY()));
    if (v > h / 2)
        v = static_cast<double>(platform::RoundHalfEven(h / 2));
    d->shape.radius = platform::ToInt16(v);
    d->Changed("Radius");
    d->PaintBubble();
}

int HelpBubble::TriangleHeight() const { return d->shape.triangleHeight; }

void HelpBubble::setTriangleHeight(int value)
{
    const hbctl::ChangeReport report(d->changes);
    // Taken as given; no range is checked.
    d->shape.triangleHeight = value;
    d->Changed("TriangleHeight");
    d->PaintBubble();
}

int HelpBubble::TriangleWidth() const { return d->shape.triangleWidth; }

void HelpBubble::setTriangleWidth(int value)
{
    const hbctl::ChangeReport report(d->changes);
    d->shape.triangleWidth = value;
    d->Changed("TriangleWidth");
    d->PaintBubble();
}

VelmoraHintbox::BubbleStyleTyp HelpBubble::Style() const
{
    return static_cast<VelmoraHintbox::BubbleStyleTyp>(d->shape.style);
}

void HelpBubble::setStyle(VelmoraHintbox::BubbleStyleTyp value) { setStyle(static_cast<int>(value)); }

void HelpBubble::setStyle(int value)
{
    // Guards the emit below, since change handlers run when the report's scope ends.
    const QPointer<HelpBubble> self(this);
    // Captured before the change so StyleChange carries both old and new values.
    const int old = d->shape.style;
    {
        const hbctl::ChangeReport report(d->changes);
        d->shape.style = value;
        d->Changed("Style");
        d->PaintBubble();
    }
    // After the change signals, as the style is marked changed before the event; a handler
    // of those may have deleted the bubble.
    if (self)
        emit StyleChange(old, value);
}

// These report the rectangle as drawn, mirrored when right to left, narrowed to 16 bits.
int HelpBubble::TopVisible() const { return platform::ToInt16(static_cast<double>(d->shownVisible.top)); }
int HelpBubble::LeftVisible() const { return platform::ToInt16(static_cast<double>(d->shownVisible.left)); }
int HelpBubble::WidthVisible() const { return platform::ToInt16(static_cast<double>(d->shownVisible.width)); }
int HelpBubble::HeightVisible() const { return platform::ToInt16(static_cast<double>(d->shownVisible.height)); }

// After sizing and painting, DoEvents lets pending events run, so handlers may run before this
// returns.
void HelpBubble::Refresh()
{
    const hbctl::ChangeReport report(d->changes);
    d->ApplyAutoSize();
    d->PaintBubble();
    platform::DoEvents();
}

int HelpBubble::OffSet() const { return d->shape.offSet; }

void HelpBubble::setOffSet(int value)
{
    const hbctl::ChangeReport report(d->changes);
    d->shape.offSet = value;
    d->Changed("OffSet");
    d->PaintBubble();
}

void HelpBubble::MakeRoundedForm()
{
    // BubbleRegion may write a clamped radius back into d->shape, so this call can change Radius.
    d->shape.widthTw = platform::WidthOf(this);
    d->shape.heightTw = platform::HeightOf(this);
    const platform::Region region = hbctl::BubbleRegion(d->shape);
    // The window keeps the painted pixels of that outline; a picture of the current size is
    // painted aside when the control has not been repainted since it was sized.
    const bool mirrored = hbctl::IsMirrored(this);
    QImage picture = d->Picture1.Image();
    // A size, style, radius or direction that differs from the painted one makes Picture1 unusable
    // here; the aside painting leaves Picture1 and the visible rectangle untouched.
    if (!(d->painted == d->shape) || d->paintedMirrored != mirrored) {
        platform::Surface aside;
        hbctl::BubbleShape copy = d->shape;
        hbctl::VisibleRect unused;
        hbctl::PaintBubble(aside, copy, unused);
        picture = mirrored ? hbctl::MirroredPicture(aside.Image()) : aside.Image();
    }
    // The widget's place in its top-level window, zero when it is that window, since TrimToPicture
    // works in window coordinates.
    const QPoint offset = window() == this ? QPoint() : mapTo(window(), QPoint());
    // The region is flipped across the picture's width first so that it lines up with the mirrored
    // picture.
    const platform::Region trimmed =
        hbctl::TrimToPicture(mirrored ? platform::Region(hbctl::MirroredRegion(region.ToQRegion(), picture.width())) : region,
                             picture, offset);
    platform::SetWindowRegion(this, &trimmed);
    // frmBubble lays out its contents on this signal.
    emit ShowRoundedForm();
}

void HelpBubble::MakeStandardForm()
{
    // A null region lets the whole rectangle show again.
    platform::SetWindowRegion(this, nullptr);
    emit ShowStandardForm();
}

bool HelpBubble::AutoSize() const { return d->autoSize; }

void HelpBubble::setAutoSize(bool value)
{
    const hbctl::ChangeReport report(d->changes);
    d->autoSize = value;
    d->Changed("AutoSize");
    d->ApplyAutoSize();
}

void HelpBubble::CreateTopForm(QWidget* hwnd, bool TopStatus)
{
    // A null window is ignored.
    if (!hwnd)
        return;
    QWidget* window = hwnd->window();
    // Forms of the platform layer keep their own top-most setting.
    if (auto* form = qobject_cast<platform::Form*>(window)) {
        form->setTopMost(TopStatus);
        return;
    }
    // Nothing changes for a created window that already has the asked-for flag, which avoids the
    // hide and show below.
    if (window->testAttribute(Qt::WA_WState_Created) &&
        window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == TopStatus)
        return;
    // Changing the flags of a shown window hides it; bring it back as it was.
    const bool wasVisible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, TopStatus);
    if (wasVisible)
        window->show();
}

QImage HelpBubble::MouseIcon() const { return d->mouseIcon; }

void HelpBubble::setMouseIcon(const QImage& value)
{
    const hbctl::ChangeReport report(d->changes);
    d->mouseIcon = value;
    platform::ApplyMousePointer(this, d->mousePointer, d->mouseIcon);
    d->Changed("MouseIcon");
}

VelmoraHintbox::MousePointers HelpBubble::MousePointer() const
{
    return static_cast<VelmoraHintbox::MousePointers>(d->mousePointer);
}

void HelpBubble::setMousePointer(VelmoraHintbox::MousePointers value) { setMousePointer(static_cast<int>(value)); }

void HelpBubble::setMousePointer(int value)
{
    const hbctl::ChangeReport report(d->changes);
    d->mousePointer = platform::ToInt16(value);
    platform::ApplyMousePointer(this, d->mousePointer, d->mouseIcon);
    d->Changed("MousePointer");
}

// Only the mouse icon goes through its setter and gets a change mark; the other values are stored
// directly and are not painted until the next PaintBubble. Radius is not clamped here.
void HelpBubble::ReadProperties(const VelmoraHintbox::PropertyBag& bag)
{
    const hbctl::ChangeReport report(d->changes);
    d->shape.backColor = ToColour(bag.ReadProperty(QStringLiteral("BackColor"), Long(kDefaultBackColor)));
    d->shape.rectangleColor = ToColour(bag.ReadProperty(QStringLiteral("RectangleColor"), Long(kDefaultRectangleColor)));
    d->shape.radius = platform::ToInt16(bag.ReadProperty(QStringLiteral("Radius"), kDefaultRadius).toDouble());
    d->shape.triangleHeight = platform::ToInt32(bag.ReadProperty(QStringLiteral("TriangleHeight"), kDefaultTriangle).toDouble());
    d->shape.triangleWidth = platform::ToInt32(bag.ReadProperty(QStringLiteral("TriangleWidth"), kDefaultTriangle).toDouble());
    d->shape.style = platform::ToInt32(bag.ReadProperty(QStringLiteral("Style"), 0).toDouble());
    d->shape.offSet = platform::ToInt32(bag.ReadProperty(QStringLiteral("OffSet"), kDefaultOffSet).toDouble());
    d->autoSize = bag.ReadProperty(QStringLiteral("AutoSize"), false).toBool();
    setMouseIcon(bag.ReadProperty(QStringLiteral("MouseIcon")).value<QImage>());
    d->mousePointer = platform::ToInt16(bag.ReadProperty(QStringLiteral("MousePointer"), 0).toDouble());
    // Applied again once both pointer and icon hold their read values; setMouseIcon applied the
    // icon with the earlier pointer.
    platform::ApplyMousePointer(this, d->mousePointer, d->mouseIcon);
}

void HelpBubble::WriteProperties(VelmoraHintbox::PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("BackColor"), Long(d->shape.backColor), Long(kDefaultBackColor));
    bag.WriteProperty(QStringLiteral("RectangleColor"), Long(d->shape.rectangleColor), Long(kDefaultRectangleColor));
    // Radius and MousePointer are written as 16-bit values, matching how they are read.
    bag.WriteProperty(QStringLiteral("Radius"), QVariant::fromValue<short>(static_cast<short>(d->shape.radius)),
                      QVariant::fromValue<short>(kDefaultRadius));
    bag.WriteProperty(QStringLiteral("TriangleHeight"), d->shape.triangleHeight, kDefaultTriangle);
    bag.WriteProperty(QStringLiteral("TriangleWidth"), d->shape.triangleWidth, kDefaultTriangle);
    bag.WriteProperty(QStringLiteral("Style"), d->shape.style, 0);
    bag.WriteProperty(QStringLiteral("OffSet"), d->shape.offSet, kDefaultOffSet);
    bag.WriteProperty(QStringLiteral("AutoSize"), d->autoSize, false);
    // The icon has no default; a null icon is written as an empty variant.
    bag.WriteProperty(QStringLiteral("MouseIcon"), d->mouseIcon.isNull() ? QVariant() : QVariant(d->mouseIcon));
    bag.WriteProperty(QStringLiteral("MousePointer"), QVariant::fromValue<short>(static_cast<short>(d->mousePointer)),
                      QVariant::fromValue<short>(0));
}

void HelpBubble::ShowAboutBox() { hbctl::ShowAboutBox(this); }

QImage HelpBubble::Picture() const { return d->Picture1.Image(); }

void HelpBubble::paintEvent(QPaintEvent*)
{
    if (d->shown.isNull())
        return;
    QPainter p(this);
    // Drawn at the origin without scaling, one image pixel per widget pixel.
    p.drawImage(0, 0, d->shown);
}

void HelpBubble::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // At run time the host calls Refresh after sizing; only a designer follows live.
    if (platform::UserMode(this))
        return;
    d->ApplyAutoSize();
    d->PaintBubble();
    // In a designer the change is reported soon after the resize rather than through a
    // ChangeReport.
    d->changes.ReportSoon();
    platform::DoEvents();
}

void HelpBubble::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Like a new style: the picture follows at once, the window's outline at the next
    // MakeRoundedForm.
    if (event->type() == QEvent::LayoutDirectionChange)
        d->PaintBubble();
}

void HelpBubble::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    d->PaintBubble();
    d->changes.ReportSoon();
}

void HelpBubble::keyPressEvent(QKeyEvent* event)
{
    QPointer<HelpBubble> self(this);
    emit KeyDown(platform::KeyCodeOf(event), platform::ShiftCode(event->modifiers()));
    // A KeyDown handler may have deleted the bubble; the KeyPress and Escape steps are skipped
    // then.
    if (!self)
        return;
    // KeyPress fires only for keys that give a nonzero character code.
    if (const int ascii = platform::KeyAsciiOf(event))
        emit KeyPress(ascii);
    // Escape goes on to the bubble's window, which presses its Cancel-like button.
    if (self && event->key() == Qt::Key_Escape)
        event->ignore();
}

void HelpBubble::keyReleaseEvent(QKeyEvent* event)
{
    emit KeyUp(platform::KeyCodeOf(event), platform::ShiftCode(event->modifiers()));
}

void HelpBubble::mousePressEvent(QMouseEvent* event)
{
    d->pressedInside = true;
    // The position is floored to a whole pixel before conversion, so a press at 10.7 reports as
    // pixel 10.
    const QPointF p = event->position();
    emit MouseDown(platform::ButtonCode(event->button()), platform::ShiftCode(event->modifiers()), Tx(std::floor(p.x())),
                   Ty(std::floor(p.y())));
}

void HelpBubble::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    const bool inside = rect().contains(p.toPoint());
    emit MouseUp(platform::ButtonCode(event->button()), platform::ShiftCode(event->modifiers()), Tx(std::floor(p.x())),
                 Ty(std::floor(p.y())));
    // Click needs the press to have started here and the left button to be released inside the
    // widget's rectangle.
    if (d->pressedInside && inside && event->button() == Qt::LeftButton)
        emit Click();
    d->pressedInside = false;
}

void HelpBubble::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF p = event->position();
    // Reports the buttons held during the move, not a single changed button.
    emit MouseMove(platform::ButtonCode(event->buttons()), platform::ShiftCode(event->modifiers()), Tx(std::floor(p.x())),
                   Ty(std::floor(p.y())));
}

void HelpBubble::mouseDoubleClickEvent(QMouseEvent*)
{
    // Only DblClick fires for the second press; no MouseDown is sent for it.
    emit DblClick();
}
