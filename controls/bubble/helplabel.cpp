// SPDX-License-Identifier: MIT
#include "helplabel.h"
#include "helplabel_p.h"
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

// The colour a new label starts with; WriteProperties compares against kDefaultBackColor instead,
// so a new label always saves its BackColor.
constexpr quint32 kDesignBackColor = 0x00C0FFFF;
constexpr quint32 kDefaultBackColor = platform::syscolour::ButtonFace;
// Caption origin in twips; at 15 twips per pixel the caption starts about 23 px from the left
// edge.
constexpr int kCaptionLeftTw = 350;
constexpr int kCaptionTopTw = 10;

int Tpx() { return platform::Screen::TwipsPerPixelX(); }
int Tpy() { return platform::Screen::TwipsPerPixelY(); }

// Colours go into the property bag as signed 32-bit ints: 0x8000000F is stored as -2147483633, and
// ToColour's cast of that 64-bit value back to quint32 gives 0x8000000F again.
QVariant Long(quint32 v) { return QVariant::fromValue<int>(static_cast<int>(v)); }
quint32 ToColour(const QVariant& v) { return static_cast<quint32>(v.toLongLong()); }


// Control characters (the line feed of a CR LF pair) take no room and draw nothing.
QString Visible(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (c.unicode() >= 32)
            out += c;
    return out;
}

} // namespace

HelpLabel::Private::Private(HelpLabel* owner) : q(owner) {}

void HelpLabel::Private::LoadIcons()
{
    // All three icons are loaded before any is assigned, so if a load throws, icons and iconArea
    // keep the previous style's pictures. Resource numbers run in threes: style 1 loads 1104, 1105
    // and 1106.
    platform::Picture loaded[3];
    for (int i = 0; i < 3; ++i)
        loaded[i] = hbctl::LoadResIcon(1101 + 3 * style + i);
    // A 32 by 32 mask of every pixel that any of the three icons covers; icon pixels beyond 32 in
    // either direction are ignored.
    QImage area(32, 32, QImage::Format_ARGB32);
    area.fill(Qt::transparent);
    for (int i = 0; i < 3; ++i) {
        icons[i] = loaded[i];
        const QImage img = icons[i].Image().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < std::min(32, img.height()); ++y)
            for (int x = 0; x < std::min(32, img.width()); ++x)
                if (qAlpha(img.pixel(x, y)) != 0)
                    area.setPixel(x, y, 0xFF000000u);
    }
    iconArea = area;
}

void HelpLabel::Private::Repaint(bool cleaning)
{
    const double ratio = q->devicePixelRatioF();
    // Decided before the surface is cleared or drawn into, so it tells whether sharp still matches
    // the surface as last painted.
    const bool sharpCurrent = hbctl::MatchesDevice(surface.Image(), sharp, sharpKey, ratio);
    if (cleaning)
        surface.Cls();
    // Right to left: the icon, mirrored, at the top right.
    const bool mirrored = hbctl::IsMirrored(q);
    // Icon and mask are mirrored together, so the cleared pixels stay under the drawn ones.
    const QImage icon = mirrored ? hbctl::MirroredPicture(icons[IconIndex()].Image()) : icons[IconIndex()].Image();
    const QImage area = mirrored ? hbctl::MirroredPicture(iconArea) : iconArea;
    // Mirrored, the mask's right edge meets the surface's right edge; a surface narrower than the
    // mask gives a negative iconX.
    const int iconX = mirrored ? surface.WidthPx() - area.width() : 0;
    if (!icon.isNull()) {
        // A partly transparent edge must not pile up over the icon painted before, so
        // the pixels the icons can cover get the back colour first.
        const QRgb back = platform::ToPixel(surface.BackColor());
        QImage& img = surface.Image();
        // The x range keeps iconX + x inside the image: with a 20 px surface and the 32 px mask,
        // iconX is -12 and x runs from 12 to 31.
        for (int y = 0; y < std::min(area.height(), img.height()); ++y)
            for (int x = std::max(0, -iconX); x < std::min(area.width(), img.width() - iconX); ++x)
                if (qAlpha(area.pixel(x, y)))
                    img.setPixel(iconX + x, y, back);
        surface.PaintPicture(icon, iconX, 0);
    }
    // After clearing, or when sharp no longer matches the surface or the ratio, the whole device
    // copy is rebuilt from the surface.
    if (cleaning || !sharpCurrent) {
        sharp = hbctl::ScaledForDevice(surface.Image(), ratio);
    } else if (!icon.isNull()) {
        // Only the icon changed; the caption stays as drawn.
        QPainter p(&sharp);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Source replaces sharp's pixels instead of blending, so the previous icon does not show
        // through the new one's soft edge.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // Only the mask's rectangle, clipped to the surface, is copied across.
        const QRect covered = area.rect().translated(iconX, 0).intersected(surface.Image().rect());
        p.drawImage(covered, surface.Image(), covered);
    }
    // The caption box is placed on every repaint, so a change of layout direction or width moves
    // it.
    if (!mirrored)
        platform::MoveTo(Label1, kCaptionLeftTw, kCaptionTopTw);
    else
        platform::MoveTo(Label1, MirroredCaptionLeft(platform::WidthOf(Label1)), kCaptionTopTw);
    // The caption is drawn only with clearing; without it the old text stays on the surface
    // untouched.
    if (cleaning)
        DrawCaption();
    // Recorded after all drawing, so the next Repaint and paintEvent treat sharp as current.
    sharpKey = surface.Image().cacheKey();
    q->update();
    // Pending events run here and may delete the label; a caller that continues after a repaint
    // has to check for that, as ReadProperties does.
    platform::DoEvents();
}

void HelpLabel::Private::DrawCaption()
{
    // 17 pixels expressed in twips; at 15 twips per pixel this is 255. It is taken off the size
    // given to the caption box and focus rectangle.
    const double margin = static_cast<double>(platform::RoundHalfEven(17.0 * Tpx()));
    surface.setForeColor(Label1->ForeColor());
    surface.setFont(Label1->font());
    const QFont font = hbctl::CaptionFont(Label1->font());
    const QFontMetrics fm(font);
    // There is nothing to draw into before the surface has a size.
    if (surface.Image().isNull())
        return;
    QPainter p(&surface.Image());
    p.setFont(font);
    p.setPen(platform::ToQColor(Label1->ForeColor()));
    // Second painter for the device-resolution copy; it stays inactive at 1x, where sharp is null,
    // and each draw below is repeated on it only while it is active.
    QPainter fine;
    if (!sharp.isNull()) {
        fine.begin(&sharp);
        fine.setFont(font);
        fine.setPen(p.pen());
    }

    // Lines end at CR (CR LF included); a lone LF, as Qt's editors and uic write line ends,
    // ends a line as well.
    QString caption = Label1->Caption();
    // Example: "a\r\nb\nc" becomes "a\rb\rc", which holds two CRs and so gives three lines.
    caption.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(QChar(10), QChar(13));
    const QString cr(QChar(13));
    const int lines = shared::CountOf(caption, cr) + 1;
    // Right to left, each line ends where a left-to-right one would start, mirrored.
    const bool mirrored = hbctl::IsMirrored(q);
    // Positions here are in twips; Tpx and Tpy turn them into pixels with half-even rounding.
    const double left = mirrored ? kCaptionLeftTw : platform::LeftOf(Label1);
    double y = platform::TopOf(Label1);
    double xmax = left;
    for (int i = 1; i <= lines; ++i) {
        // FieldOf counts from 1, matching the loop from 1 to lines.
        const QString line = shared::FieldOf(caption, cr, i);
        double x = left;
        // Mirrored, each line gets its own left from its visible width, so every line ends at the
        // same place beside the icon.
        const double lineLeft =
            mirrored ? hbctl::MirroredLeft(left, fm.horizontalAdvance(Visible(line)) * static_cast<double>(Tpx()),
                                           platform::WidthOf(q))
                     : left;
        const double shift = lineLeft - left; // drawn there, measured as if it were at `left`
        if (!platform::DrawsPerCharacter(line)) {
            // Joined, reordered or marked scripts: the line is shaped as a whole.
            const QString shown = Visible(line);
            // The whole line is placed once at lineLeft, its baseline at the line's top plus the
            // font's ascent.
            const double atX = static_cast<double>(platform::RoundHalfEven(lineLeft / Tpx()));
            const double baseline = static_cast<double>(platform::RoundHalfEven(y / Tpy())) + fm.ascent();
            platform::DrawShapedLine(p, atX, baseline, shown);
            if (fine.isActive())
                platform::DrawShapedLine(fine, atX, baseline, shown);
            // xmax is measured from left, not lineLeft, so mirrored lines give the same box width
            // as unmirrored ones.
            xmax = std::max(xmax, left + fm.horizontalAdvance(shown) * static_cast<double>(Tpx()));
            y += fm.height() * static_cast<double>(Tpy());
            continue;
        }
        // Otherwise characters are drawn one at a time; control characters draw nothing but still
        // step through the loop.
        for (qsizetype c = 0; c < line.size(); ++c) {
            if (line.at(c).unicode() >= 32) {
                // Each character goes to its unshifted position plus shift, so a mirrored line
                // moves as a whole.
                const QPoint at(static_cast<int>(platform::RoundHalfEven((x + shift) / Tpx())),
                                static_cast<int>(platform::RoundHalfEven(y / Tpy())) + fm.ascent());
                p.drawText(at, QString(line.at(c)));
                if (fine.isActive())
                    fine.drawText(at, QString(line.at(c)));
            }
            // Each position comes from the width of the whole visible prefix, not by adding single
            // advances, so rounding does not pile up and control characters take no room.
            x = left + fm.horizontalAdvance(Visible(line.left(c + 1))) * static_cast<double>(Tpx());
            xmax = std::max(xmax, x);
        }
        // Every line, an empty one too, moves y down by one line height in twips.
        y += fm.height() * static_cast<double>(Tpy());
    }
    // The caption's box and the focus rectangle take the size of the text block.
    if (mirrored) {
        // xmax - margin and y become the width and height of both boxes. Mirrored, the Label is
        // placed for its new width first, and the Shape gets its width before FocusLeft, which
        // reads both widths.
        platform::MoveTo(Label1, MirroredCaptionLeft(xmax - margin), platform::TopOf(Label1), xmax - margin, y);
        platform::MoveTo(Shape1, platform::LeftOf(Shape1), platform::TopOf(Shape1), xmax - margin, y);
        platform::SetLeft(Shape1, FocusLeft());
        return;
    }
    platform::MoveTo(Shape1, platform::LeftOf(Shape1), platform::TopOf(Shape1), xmax - margin, y);
    platform::MoveTo(Label1, platform::LeftOf(Label1), platform::TopOf(Label1), xmax - margin, y);
}

double HelpLabel::Private::MirroredCaptionLeft(double boxWidth) const
{
    return hbctl::MirroredLeft(kCaptionLeftTw, boxWidth, platform::WidthOf(q));
}

double HelpLabel::Private::FocusLeft() const
{
    // 30 before the caption's box, or after it when mirrored.
    if (!hbctl::IsMirrored(q))
        return platform::LeftOf(Label1) - 30;
    // Mirrored, the rectangle's right edge lies 30 twips past the caption box's right edge: a box
    // at 1000, 2000 wide, with a rectangle 2100 wide gives 930.
    return platform::LeftOf(Label1) + platform::WidthOf(Label1) + 30 - platform::WidthOf(Shape1);
}

void HelpLabel::Private::PlaceFocus()
{
    // The rectangle follows the caption box's top and height and keeps its own width.
    Shape1->setVisible(focused);
    platform::MoveTo(Shape1, FocusLeft(), platform::TopOf(Label1), platform::WidthOf(Shape1), platform::HeightOf(Label1));
}

void HelpLabel::Private::ReleaseCapture()
{
    hbctl::press::ReleaseCapture(q);
}

void HelpLabel::Private::Flash()
{
    hbctl::press::Flash(q, this);
}

HelpLabel::HelpLabel(QWidget* parent) : QWidget(parent), d(std::make_unique<HelpLabel::Private>(this))
{
    // Surface coordinates are pixels, while Label1 and Shape1 are placed in twips.
    d->surface.setScaleMode(platform::Surface::ScaleMode::Pixels);
    d->surface.setBackColor(kDesignBackColor);
    d->Label1 = new platform::Label(this);
    d->Label1->setObjectName(QStringLiteral("Label1"));
    d->Label1->setCaption(QStringLiteral("HelpLabel"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    d->Label1->setFont(arial);
    d->Label1->setForeColor(0);
    // Label1 stays hidden: it holds the caption, font, colour and box, and DrawCaption paints the
    // text onto the surface.
    d->Label1->hide();
    d->Shape1 = new platform::Shape(this);
    d->Shape1->setObjectName(QStringLiteral("Shape1"));
    d->Shape1->setBorderStyle(3);
    d->Shape1->setBorderColor(platform::syscolour::WindowText);
    // Shape1 is the focus rectangle; PlaceFocus shows it only while focused.
    d->Shape1->hide();
    d->LoadIcons();
    // paintEvent fills the whole rectangle itself before drawing the image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events then arrive with no button held, as MouseOver and MouseMove need.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    hbctl::a11y::Install();
    d->changes.Start(this);
}

HelpLabel::~HelpLabel()
{
    d->ReleaseCapture();
}

void HelpLabel::Refresh(bool Zwang, bool Cleaning)
{
    const hbctl::ChangeReport report(d->changes);
    // Only Cleaning matters: without it Repaint redraws just the icon area.
    Q_UNUSED(Zwang);
    d->Repaint(Cleaning);
}

VelmoraHintbox::LabelStyleTyp HelpLabel::Style() const { return static_cast<VelmoraHintbox::LabelStyleTyp>(d->style); }

void HelpLabel::setStyle(VelmoraHintbox::LabelStyleTyp value) { setStyle(static_cast<int>(value)); }

void HelpLabel::setStyle(int value)
{
    const hbctl::ChangeReport report(d->changes);
    // The value is stored and reported before LoadIcons, so a style without icons stays stored
    // even when LoadIcons throws.
    d->style = value;
    d->Changed("Style");
    d->LoadIcons();
    d->Repaint(true);
}

quint32 HelpLabel::BackColor() const { return d->surface.BackColor(); }

void HelpLabel::setBackColor(quint32 value)
{
    const hbctl::ChangeReport report(d->changes);
    d->surface.setBackColor(value);
    d->Changed("BackColor");
    d->Repaint(true);
}

QImage HelpLabel::MouseIcon() const { return d->mouseIcon; }

void HelpLabel::setMouseIcon(const QImage& value)
{
    const hbctl::ChangeReport report(d->changes);
    d->mouseIcon = value;
    platform::ApplyMousePointer(this, d->mousePointer, d->mouseIcon);
    d->Changed("MouseIcon");
}

VelmoraHintbox::MousePointers HelpLabel::MousePointer() const
{
    return static_cast<VelmoraHintbox::MousePointers>(d->mousePointer);
}

void HelpLabel::setMousePointer(VelmoraHintbox::MousePointers value) { setMousePointer(static_cast<int>(value)); }

void HelpLabel::setMousePointer(int value)
{
    const hbctl::ChangeReport report(d->changes);
    // The value is narrowed before anything is stored, so a value out of range leaves the old
    // pointer in place.
    d->mousePointer = platform::ToInt16(value);
    platform::ApplyMousePointer(this, d->mousePointer, d->mouseIcon);
    d->Changed("MousePointer");
}

QString HelpLabel::Caption() const { return d->Label1->Caption(); }

void HelpLabel::setCaption(const QString& value)
{
    const hbctl::ChangeReport report(d->changes);
    d->Label1->setCaption(value);
    hbctl::a11y::NameChanged(this);
    d->Changed("Caption");
    d->Repaint(true);
}

QFont HelpLabel::Font() const { return d->Label1->font(); }

void HelpLabel::setFont(const QFont& value)
{
    const hbctl::ChangeReport report(d->changes);
    d->Label1->setFont(value);
    d->Changed("Font");
    d->Repaint(true);
}

quint32 HelpLabel::FontColor() const { return d->Label1->ForeColor(); }

void HelpLabel::setFontColor(quint32 value)
{
    const hbctl::ChangeReport report(d->changes);
    d->Label1->setForeColor(value);
    d->Changed("FontColor");
    d->Repaint(true);
}

quint32 HelpLabel::FocusColor() const { return d->Shape1->BorderColor(); }

void HelpLabel::setFocusColor(quint32 value)
{
    const hbctl::ChangeReport report(d->changes);
    d->Shape1->setBorderColor(value);
    d->Changed("FocusColor");
}

void HelpLabel::GotoLink(const QString& Link) { hbctl::OpenLink(this, Link); }

void HelpLabel::ShowAboutBox() { hbctl::ShowAboutBox(this); }

void HelpLabel::ReadProperties(const VelmoraHintbox::PropertyBag& bag)
{
    const hbctl::ChangeReport report(d->changes);
    // Style and colours are stored directly; the icons load once, after caption and font colour,
    // and the first repaint comes from setFont.
    d->style = platform::ToInt32(bag.ReadProperty(QStringLiteral("Style"), 0).toDouble());
    d->surface.setBackColor(ToColour(bag.ReadProperty(QStringLiteral("BackColor"), Long(kDefaultBackColor))));
    // The pointer is applied again once MousePointer is read, so a custom pointer picks up the new
    // icon.
    setMouseIcon(bag.ReadProperty(QStringLiteral("MouseIcon")).value<QImage>());
    d->mousePointer = platform::ToInt16(bag.ReadProperty(QStringLiteral("MousePointer"), 0).toDouble());
    platform::ApplyMousePointer(this, d->mousePointer, d->mouseIcon);
    d->Label1->setCaption(bag.ReadProperty(QStringLiteral("Caption"), QStringLiteral("HelpLabel")).toString());
    d->Label1->setForeColor(ToColour(bag.ReadProperty(QStringLiteral("FontColor"), 0)));
    d->LoadIcons();
    // The parent's font, or the label's own without a parent, is the default when the bag has no
    // Font.
    const QFont ambient = parentWidget() ? parentWidget()->font() : QWidget::font();
    // The repaint lets events run, and one of them may delete the label.
    const QPointer<HelpLabel> self(this);
    // setFont repaints and the repaint runs pending events; the guard stops here if the label was
    // deleted meanwhile, before d is touched again.
    setFont(bag.ReadProperty(QStringLiteral("Font"), ambient).value<QFont>());
    if (!self)
        return;
    d->Shape1->setBorderColor(ToColour(bag.ReadProperty(QStringLiteral("FocusColor"), 0)));
}

void HelpLabel::WriteProperties(VelmoraHintbox::PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("Style"), d->style, 0);
    bag.WriteProperty(QStringLiteral("BackColor"), Long(BackColor()), Long(kDefaultBackColor));
    // A null icon is written as an empty value.
    bag.WriteProperty(QStringLiteral("MouseIcon"), d->mouseIcon.isNull() ? QVariant() : QVariant(d->mouseIcon));
    bag.WriteProperty(QStringLiteral("MousePointer"), QVariant::fromValue<short>(static_cast<short>(d->mousePointer)),
                      QVariant::fromValue<short>(0));
    bag.WriteProperty(QStringLiteral("Caption"), Caption(), QStringLiteral("HelpLabel"));
    // Font has no default here, so it is written every time.
    bag.WriteProperty(QStringLiteral("Font"), Font());
    bag.WriteProperty(QStringLiteral("FontColor"), Long(FontColor()), 0);
    bag.WriteProperty(QStringLiteral("FocusColor"), Long(FocusColor()), 0);
}

void HelpLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Filled first because the widget is marked opaque; any area the image does not cover shows
    // the back colour.
    p.fillRect(rect(), platform::ToQColor(d->surface.BackColor()));
    p.drawImage(0, 0, hbctl::ForDevice(d->surface.Image(), d->sharp, d->sharpKey, devicePixelRatioF()));
}

void HelpLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The surface follows the widget's size in pixels; a hidden label waits for showEvent to
    // repaint.
    d->surface.ResizePx(width(), height());
    if (isVisible())
        d->Repaint(true);
}

void HelpLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A direction change moves icon and caption, so the whole label is redrawn with clearing.
    if (event->type() == QEvent::LayoutDirectionChange && isVisible())
        d->Repaint(true);
}

void HelpLabel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first painting, which the size given before showing could not do.
    d->Repaint(true);
}

void HelpLabel::keyPressEvent(QKeyEvent* event)
{
    // Input handling is shared with the press helpers, which receive the private state along with
    // the widget.
    hbctl::press::KeyPress(this, d.get(), event);
}

void HelpLabel::keyReleaseEvent(QKeyEvent* event)
{
    hbctl::press::KeyRelease(this, d.get(), event);
}

void HelpLabel::mousePressEvent(QMouseEvent* event)
{
    hbctl::press::MousePress(this, d.get(), event);
}

void HelpLabel::mouseReleaseEvent(QMouseEvent* event)
{
    hbctl::press::MouseRelease(this, d.get(), event);
}

void HelpLabel::mouseMoveEvent(QMouseEvent* event)
{
    hbctl::press::MouseMove(this, d.get(), event);
}

void HelpLabel::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    hbctl::press::Leave(this, d.get());
}

void HelpLabel::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    hbctl::press::Focus(d.get(), true);
}

void HelpLabel::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    hbctl::press::Focus(d.get(), false);
}
