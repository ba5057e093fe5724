// SPDX-License-Identifier: MIT
#include "frmassi.h"
#include "assistaccessible.h"
#include "controls/bubble/accessible.h"
#include "controls/bubble/bubblekeys.h"

#include "animationloader.h"
#include "controls/playback/bitmapsdefs.h"
#include "controls/character/floatingframe.h"
#include "formanimation.h"
#include "controls/common/funktionen.h"
#include "helpanimation.h"
#include "controls/playback/clock.h"
#include "controls/playback/player.h"

#include "controls/bubble/helpbubble.h"
#include "controls/bubble/mirror.h"

#include "platform/commandbutton.h"
#include "platform/compositor.h"
#include "platform/control.h"
#include "platform/error.h"
#include "platform/events.h"
#include "platform/label.h"
#include "platform/metrics.h"
#include "platform/numeric.h"
#include "platform/picturebox.h"
#include "platform/screen.h"
#include "platform/shape.h"
#include "platform/surface.h"
#include "platform/systemtray.h"
#include "platform/timer.h"
#include "platform/windowmove.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <limits>

namespace hbctl {

namespace {

// Timer1 as the player's clock.
class TimerClock : public Clock {
public:
    explicit TimerClock(platform::Timer* timer) : timer_(timer) {}
    void setInterval(int ms) override { timer_->setInterval(ms); }
    void setEnabled(bool on) override { timer_->setEnabled(on); }
    QString Tag() const override { return timer_->Tag(); }
    void setTag(const QString& tag) override { timer_->setTag(tag); }

private:
    platform::Timer* timer_;
};

// The character's sounds: its own output, or the process's sound routines.
class PartsSound : public SoundOutput {
public:
    explicit PartsSound(const CharacterParts& parts) : parts_(parts) {}
    bool Play(const QString& wave) override { return parts_.PlayWave(wave); }
    bool Stop() override { return parts_.StopSound(); }

private:
    const CharacterParts& parts_;
};

QPointer<frmAssi>& Single()
{
    static QPointer<frmAssi> instance;
    return instance;
}

constexpr quint32 kWhite = 0x00FFFFFFu;

// The bubble form's bubble control, found by name as every bubble form carries it.
HelpBubble* BubbleOf(const QWidget* form)
{
    return form ? form->findChild<HelpBubble*>(QStringLiteral("Bubble")) : nullptr;
}

// Bubble styles by placement: the pointer faces the assistant.
constexpr int kStyleForPlacement[4] = {3, 2, 1, 0};

} // namespace

frmAssi* frmAssi::Instance()
{
    if (!Single())
        Single() = new frmAssi(CharacterParts::Shared());
    return Single();
}

frmAssi* frmAssi::Create(std::shared_ptr<CharacterParts> parts)
{
    return new frmAssi(std::move(parts));
}

frmAssi* frmAssi::Existing() { return Single(); }

bool frmAssi::IsInstanceLoaded() { return Single() && Single()->IsLoaded(); }

frmAssi::frmAssi(std::shared_ptr<CharacterParts> parts) : parts_(std::move(parts))
{
    setObjectName(QStringLiteral("frmAssi"));
    hbctl::a11y::Install();
    hbctl::a11y::InstallAssistant();
    // The placement of the bubble reads where this window is: that must be true.
    platform::KeepBorderlessPositionsTrue();
    // The window draws its own dialog frame and title band; the window system adds none,
    // and the assistant stays out of the taskbar.
    setBorderStyle(BorderStyle::None);
    setShowInTaskbar(false);
    setDeleteOnUnload(true);
    setAttribute(Qt::WA_OpaquePaintEvent);

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("Client"));

    titleShape_ = new platform::Shape(client_);
    titleShape_->setObjectName(QStringLiteral("TitelShape"));
    titleShape_->setBorderStyle(0);
    titleShape_->setFillStyle(0);
    titleShape_->setFillColor(platform::syscolour::ActiveCaption);
    titleShape_->setAttribute(Qt::WA_TransparentForMouseEvents);

    titleLabel_ = new platform::Label(client_);
    titleLabel_->setObjectName(QStringLiteral("TitelLabel"));
    titleLabel_->setBackStyle(platform::Label::BackStyle::Transparent);
    titleLabel_->setForeColor(platform::syscolour::CaptionText);
    titleLabel_->setAutoSize(true);
    titleLabel_->setCaption(QString::fromLatin1(kDefaultTitle));

    picture1_ = new platform::PictureBox(client_);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->resize(0, 0);

    cmdClose_ = new platform::CommandButton(client_);
    cmdClose_->setObjectName(QStringLiteral("CMDClose"));
    cmdClose_->setGraphical(true);
    cmdClose_->setPicture(CloseGlyph());
    cmdClose_->setDownPicture(CloseGlyph());
    cmdClose_->setMaskColor(kWhite);
    cmdClose_->setUseMaskColor(true);
    // It shows only the glyph: the tooltip names it, for the pointer and for screen readers.
    cmdClose_->setToolTip(tr("Close"));

    dummy_ = new platform::CommandButton(client_);
    dummy_->setObjectName(QStringLiteral("Dummy"));
    dummy_->setCaption(QStringLiteral("Dummy"));

    timer1_ = new platform::Timer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(0);

    clock_ = std::make_unique<TimerClock>(timer1_);
    sound_ = std::make_unique<PartsSound>(*parts_);
    player_ = std::make_unique<Player>(this, *this, *clock_, parts_->courses, *sound_);

    helpAnimation1_ = new HelpAnimation(this);
    helpAnimation1_->setObjectName(QStringLiteral("HelpAnimation1"));
    formAnimation1_ = new FormAnimation(this);
    formAnimation1_->setObjectName(QStringLiteral("FormAnimation1"));

    // The window's own handlers come first: the assistant control connects later and
    // sees the player's signals of the same tick.
    connect(timer1_, &platform::Timer::Tick, this, &frmAssi::PlayerStep);
    for (platform::Control* c : {static_cast<platform::Control*>(picture1_), static_cast<platform::Control*>(titleLabel_)}) {
        c->installEventFilter(this);
        // The drag waits for the release, so it starts after every handler of the press:
        // the host hears of the press when it happens, not after the release.
        connect(c, &platform::Control::MouseDown, this, [this, c](int button, int, float, float) { BeginDrag(button, c); },
                Qt::QueuedConnection);
        connect(c, &platform::Control::MouseUp, this, [this](int, int, float, float) { OnMouseUp(); });
        connect(c, &platform::Control::DblClick, this, &frmAssi::RestoreBubble);
    }
    connect(cmdClose_, &platform::Control::MouseDown, this, [this](int, int, float, float) { HideBubble(); });
    connect(cmdClose_, &platform::Control::MouseUp, this, [this](int, int, float, float) {
        dummy_->setFocus();
        if (modal_)
            RestoreBubble();
    });
    connect(cmdClose_, &platform::Control::Click, this, &frmAssi::CloseClicked);
    connect(this, &Form::Unloaded, this, [this] {
        timer1_->setEnabled(false);
        // A window that has gone is never handed out again, even before it is deleted.
        if (Single() == this)
            Single() = nullptr;
    });
}

frmAssi::~frmAssi() = default;

QImage frmAssi::CloseGlyph()
{
    static const char* const rows[8] = {"##....##", "###..###", ".######.", "..####..",
                                        "..####..", ".######.", "###..###", "##....##"};
    QImage glyph(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            glyph.setPixel(x, y, rows[y][x] == '#' ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return glyph;
}

void frmAssi::OnLoad()
{
    player_->Reset();
    animatorBitmap_ = platform::Picture();
    strip2x_ = QImage();
    picture1_->resize(0, 0);
    title_ = QString::fromLatin1(kDefaultTitle);
    titleFont_ = font();
    bubbleAnimation_ = true;
    bubbleAniSteps_ = 10;
    bubbleAniRadiusX_ = 150;
    bubbleAniRadiusY_ = 150;
    bubbleAniLineColor_ = 0;
    closeStop_ = false;
    setModal(false);
    firstShow_ = true;
    // Nothing is attached until a message attaches its bubble form.
    thisBubbleForm_ = nullptr;
    busy_ = false;
    timer1_->setInterval(0);
    timer1_->setEnabled(true);
    // Out of sight, whatever its size.
    dummy_->Move(-1000, 0, 855, 375);
    LayoutWindow();
    // A message shown before the first animation points at the character, not at a sliver.
    SizeFromFile(this);
}

void frmAssi::OnActivate()
{
    if (firstShow_)
        firstShow_ = false;
    else if (modal_)
        HideBubble();
}

// --- properties -------------------------------------------------------------------------

void frmAssi::setAnimatorBitmap(const platform::Picture& picture)
{
    animatorBitmap_ = picture;
    player_->setStrip(picture.Image());
    if (floating_)
        FloatingStrip();
}

void frmAssi::ShowFrame(const QImage& strip, const QRect& region)
{
    platform::Surface& s = picture1_->surface();
    // The surface follows the box even while the window is hidden (no resize events then).
    s.ResizePx(picture1_->width(), picture1_->height());
    s.Cls();
    if (!region.isEmpty())
        s.CopyFromPx(strip, region.x(), region.y(), region.width(), region.height(), 0, 0);
    picture1_->update();
}

int frmAssi::TwipsPerPixelX() const { return platform::Screen::TwipsPerPixelX(); }
int frmAssi::TwipsPerPixelY() const { return platform::Screen::TwipsPerPixelY(); }

void frmAssi::setAnimatorWidth(int twips)
{
    player_->setWidth(twips);
    picture1_->setWidth(std::max(0, twips));
    LayoutWindow();
}

void frmAssi::setAnimatorHeight(int twips)
{
    player_->setHeight(twips);
    picture1_->setHeight(std::max(0, twips));
    LayoutWindow();
}

void frmAssi::setTitel(const QString& text)
{
    title_ = text;
    LayoutWindow();
    hbctl::a11y::NameChanged(this);
    // The character's picture is named by the window it stands in.
    hbctl::a11y::NameChanged(picture1_);
}

void frmAssi::setTitelFont(const QFont& font)
{
    titleFont_ = font;
    LayoutWindow();
}

void frmAssi::setBubbleAniSteps(int steps) { bubbleAniSteps_ = platform::ToInt16(steps); }

void frmAssi::setModal(bool on)
{
    modal_ = on;
    cmdClose_->setEnabled(!on);
}

// --- layout and painting ----------------------------------------------------------------

void frmAssi::LayoutWindow()
{
    const int tppx = platform::Screen::TwipsPerPixelX();
    const int tppy = platform::Screen::TwipsPerPixelY();
    titleLabel_->setLabelFont(titleFont_);
    titleLabel_->setCaption(title_);

    const int width = Width();
    titleShape_->Move(0, 0, width + 200, titleLabel_->Height() + 100);
    titleLabel_->Move(50, 50);
    const int shapeHeight = titleShape_->Height();
    const int side = std::max(0, shapeHeight - 100);
    cmdClose_->Move(width - side - 120, 50, side, side);
    picture1_->Move(0, floating_ ? 0 : shapeHeight);
    if (floating_) {
        // Nothing around the character: the window is its frame.
        setHeight(std::max(0, player_->Height()));
        setWidth(std::max(0, player_->Width()));
        return;
    }

    // Outer size: the frame on every side and a caption's height for the title band.
    const double height = static_cast<double>(player_->Height()) +
                          (2.0 * platform::Metrics::DialogFrameY + platform::Metrics::CaptionHeight) * tppy;
    const double outerWidth = static_cast<double>(player_->Width()) + 2.0 * platform::Metrics::DialogFrameX * tppx;
    setHeight(std::max(0.0, height));
    setWidth(std::max(0.0, outerWidth));
    // The title band and the close button follow the final width.
    if (Width() != width) {
        titleShape_->setWidth(Width() + 200);
        cmdClose_->setLeft(Width() - side - 120);
    }
}

void frmAssi::changeEvent(QEvent* event)
{
    Form::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        cmdClose_->setToolTip(tr("Close"));
}

void frmAssi::resizeEvent(QResizeEvent* event)
{
    const int fx = floating_ ? 0 : platform::Metrics::DialogFrameX;
    const int fy = floating_ ? 0 : platform::Metrics::DialogFrameY;
    client_->setGeometry(fx, fy, std::max(0, width() - 2 * fx), std::max(0, height() - 2 * fy));
    Form::resizeEvent(event);
}

void frmAssi::paintEvent(QPaintEvent*)
{
    if (floating_) {
        // The desktop shows wherever the character does not.
        if (translucent_) {
            QPainter p(this);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(rect(), Qt::transparent);
        }
        return;
    }
    // A fixed dialog frame: light outer edge, a raised bevel, then the face colour.
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, platform::ToQColor(platform::syscolour::ButtonFace));
    auto bevel = [&](const QRect& box, QColor light, QColor dark) {
        p.setPen(light);
        p.drawLine(box.topLeft(), box.topRight());
        p.drawLine(box.topLeft(), box.bottomLeft());
        p.setPen(dark);
        p.drawLine(box.bottomLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomRight());
    };
    bevel(r, platform::ToQColor(platform::syscolour::ButtonFace), QColor(0, 0, 0));
    bevel(r.adjusted(1, 1, -1, -1), platform::ToQColor(platform::syscolour::ButtonHighlight),
          platform::ToQColor(platform::syscolour::ButtonShadow));
}

// --- mouse and close button ------------------------------------------------------------

bool frmAssi::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == picture1_ && event->type() == QEvent::Paint) {
        if (floating_) {
            PaintFloating(picture1_);
            return true;
        }
        if (picture1_->devicePixelRatioF() > 1.0) {
            PaintDense(picture1_);
            return true;
        }
    }
    // A drag starts where the button went down on the character or the title.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        pressGlobal_ = me->globalPosition().toPoint();
        awaitingRelease_ |= me->button();
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        // A drag that lost the release reported it already; one press, one release.
        if (!(awaitingRelease_ & button))
            return true;
        awaitingRelease_ &= ~Qt::MouseButtons(button);
    }
    return Form::eventFilter(watched, event);
}

void frmAssi::mousePressEvent(QMouseEvent* event)
{
    pressGlobal_ = event->globalPosition().toPoint();
    BeginDrag(platform::ButtonCode(event->button()), nullptr);
}

void frmAssi::mouseReleaseEvent(QMouseEvent*)
{
    OnMouseUp();
}

void frmAssi::mouseDoubleClickEvent(QMouseEvent*)
{
    RestoreBubble();
}

void frmAssi::OnMouseUp()
{
    if (modal_)
        RestoreBubble();
}

void frmAssi::BeginDrag(int button, platform::Control* pressed)
{
    QPointer<frmAssi> self(this);
    QPointer<platform::Control> control(pressed);
    HideBubble();
    if (!self || button != 1)
        return;
    platform::DoEvents();
    // A handler of the press may have closed the assistant: nothing is left to drag.
    if (!self || !IsLoaded() || IsUnloading() || !isVisible())
        return;
    platform::DragWindow(this, pressGlobal_);
    if (!self)
        return;
    // A drag may take the release for itself; the pressed control reports it all the same,
    // so that every press has its release (and a release that comes late is not reported
    // twice).
    if (control && (awaitingRelease_ & Qt::LeftButton)) {
        awaitingRelease_ &= ~Qt::MouseButtons(Qt::LeftButton);
        const QPoint at = control->mapFromGlobal(QCursor::pos());
        emit control->MouseUp(1, platform::ShiftCode(QGuiApplication::keyboardModifiers()),
                              static_cast<float>(platform::Screen::ToTwipsX(at.x())),
                              static_cast<float>(platform::Screen::ToTwipsY(at.y())));
    }
    if (self && modal_)
        RestoreBubble();
}

void frmAssi::CloseClicked()
{
    dummy_->setFocus();
    closeStop_ = false;
    QPointer<frmAssi> self(this);
    if (auto* bubble = qobject_cast<platform::Form*>(thisBubbleForm_.data()))
        bubble->Unload();
    else if (thisBubbleForm_)
        thisBubbleForm_->close();
    if (self)
        Unload();
}

// --- bubble placement ------------------------------------------------------------------

void frmAssi::HideBubble()
{
    if (busy_ || !thisBubbleForm_)
        return;
    thisBubbleForm_->setVisible(false);
    for (int i = 0; i < 3; ++i)
        platform::DoEvents();
}

void frmAssi::RestoreBubble()
{
    if (!thisBubbleForm_ || busy_)
        return;
    QPointer<frmAssi> self(this);
    busy_ = true;
    MovingForm();
    if (!self)
        return;
    CheckTop();
    if (!self)
        return;
    if (thisBubbleForm_) {
        thisBubbleForm_->setVisible(true);
        // A modal bubble that comes back is answered from the keyboard again.
        if (modal_)
            hbctl::TakeFocus(thisBubbleForm_);
    }
    for (int i = 0; i < 3 && self; ++i)
        platform::DoEvents();
    if (self)
        busy_ = false;
}

platform::RectPx frmAssi::BubbleRectFor(int P, int L, int T, int W, int H, int BW, int BH, int TH, int OS, int tppx,
                                        int tppy)
{
    const std::int64_t bb = static_cast<std::int64_t>(BH) - TH;
    std::int64_t y = 0;
    std::int64_t x = 0;
    switch (P) {
    case 0: y = std::int64_t{T} + 400 - TH - bb; x = std::int64_t{L} + 400 + OS - BW; break;
    case 1: y = std::int64_t{T} + 400 - TH - bb; x = std::int64_t{L} + W - 400 - OS; break;
    case 2: y = std::int64_t{T} + H - 400; x = std::int64_t{L} + 400 + OS - BW; break;
    default: y = std::int64_t{T} + H - 400; x = std::int64_t{L} + W - 400; break;
    }
    tppx = std::max(1, tppx);
    tppy = std::max(1, tppy);
    // C++ division truncates towards zero, as the placement wants.
    return {static_cast<int>(x / tppx), static_cast<int>(y / tppy), static_cast<int>((x + BW) / tppx),
            static_cast<int>((y + TH + bb) / tppy)};
}

platform::RectPx frmAssi::BubbleRect(int P) const
{
    const QWidget* form = thisBubbleForm_;
    if (!form)
        return {};
    const HelpBubble* bubble = BubbleOf(form);
    int L = Left(), T = Top(), W = Width(), H = Height();
    if (floating_) {
        // The tail points at the body, not at the window's see-through corner.
        const QRect body = BodyRectPx();
        const int tppx = platform::Screen::TwipsPerPixelX();
        const int tppy = platform::Screen::TwipsPerPixelY();
        L += body.left() * tppx;
        T += body.top() * tppy;
        W = body.width() * tppx;
        H = body.height() * tppy;
    }
    // A right-to-left bubble stands at the mirrored corner: on the left where a
    // left-to-right one stands on the right. Its pointer is mirrored with it.
    if (hbctl::IsMirrored(form))
        P ^= 1;
    return BubbleRectFor(P, L, T, W, H, platform::WidthOf(form), platform::HeightOf(form),
                         bubble ? bubble->TriangleHeight() : 0, bubble ? bubble->OffSet() : 0,
                         platform::Screen::TwipsPerPixelX(), platform::Screen::TwipsPerPixelY());
}

void frmAssi::MovingForm()
{
    QWidget* form = thisBubbleForm_;
    if (!form)
        return;
    QPointer<frmAssi> self(this);
    const int tppx = platform::Screen::TwipsPerPixelX();
    const int tppy = platform::Screen::TwipsPerPixelY();

    form->setVisible(false);
    platform::MoveTo(form, -1000, -1000);
    QPointer<HelpBubble> bubble = BubbleOf(form);

    const int placement = FittingPlacement();
    const platform::RectPx r = BubbleRect(placement);
    platform::MoveTo(form, static_cast<double>(r.left) * tppx, static_cast<double>(r.top) * tppy);

    if (bubble)
        bubble->setStyle(kStyleForPlacement[placement]);
    if (bubble)
        bubble->setAutoSize(true);
    if (bubble)
        bubble->MakeRoundedForm();
    if (bubble)
        bubble->Refresh(); // lets events run
    if (!self)
        return;
    // Bubble forms lay out their own contents for the new style, when they can; a form
    // without the method is placed all the same.
    if (thisBubbleForm_ && thisBubbleForm_->metaObject()->indexOfMethod("ThisResizing()") >= 0)
        QMetaObject::invokeMethod(thisBubbleForm_, "ThisResizing", Qt::DirectConnection);
    if (!self)
        return;
    CheckLeft();
    ZoomBubble();
    for (int i = 0; i < 2 && self; ++i)
        platform::DoEvents();
}

int frmAssi::FittingPlacement() const
{
    const auto screenW = platform::IntDiv(platform::Screen::Width(), platform::Screen::TwipsPerPixelX());
    const auto screenH = platform::IntDiv(platform::Screen::Height(), platform::Screen::TwipsPerPixelY());
    int placement = 3;
    if (screenH < BubbleRect(3).bottom)
        placement = 1;
    const platform::RectPx r = BubbleRect(placement);
    if (thisBubbleForm_ && hbctl::IsMirrored(thisBubbleForm_) ? r.left < 0 : screenW < r.right)
        placement = placement == 1 ? 0 : 2;
    return placement;
}

void frmAssi::FollowBubble(bool start)
{
    QWidget* form = thisBubbleForm_;
    if (!form || !form->isVisible() || busy_) {
        followed_ = nullptr;
        return;
    }
    const int tppx = platform::Screen::TwipsPerPixelX();
    const int tppy = platform::Screen::TwipsPerPixelY();
    const platform::RectPx me = platform::WindowRect(this);
    if (start || followed_ != form) {
        const platform::RectPx at = platform::WindowRect(form);
        followed_ = form;
        bubbleOffset_ = QPoint(at.left - me.left, at.top - me.top);
        if (start)
            return;
    }
    const int placement = FittingPlacement();
    HelpBubble* bubble = BubbleOf(form);
    if (!bubble || bubble->Style() == kStyleForPlacement[placement]) {
        platform::MoveTo(form, static_cast<double>(me.left + bubbleOffset_.x()) * tppx,
                         static_cast<double>(me.top + bubbleOffset_.y()) * tppy);
        return;
    }
    // The corner changes: the bubble takes its new shape first, then its place.
    QPointer<frmAssi> self(this);
    bubble->setStyle(kStyleForPlacement[placement]);
    bubble->setAutoSize(true);
    bubble->MakeRoundedForm();
    bubble->update();
    if (thisBubbleForm_ && thisBubbleForm_->metaObject()->indexOfMethod("ThisResizing()") >= 0)
        QMetaObject::invokeMethod(thisBubbleForm_, "ThisResizing", Qt::DirectConnection);
    if (!self || thisBubbleForm_ != form)
        return;
    const platform::RectPx r = BubbleRect(placement);
    platform::MoveTo(form, static_cast<double>(r.left) * tppx, static_cast<double>(r.top) * tppy);
    bubbleOffset_ = QPoint(r.left - me.left, r.top - me.top);
}

void frmAssi::CheckLeft()
{
    QWidget* form = thisBubbleForm_;
    if (!form)
        return;
    const int left = platform::LeftOf(form);
    if (left < 0) {
        setLeft(static_cast<double>(Left()) - left);
        platform::SetLeft(form, 0);
    }
}

void frmAssi::CheckTop()
{
    QPointer<QWidget> form = thisBubbleForm_;
    if (!form)
        return;
    const int top = platform::TopOf(form);
    if (top >= 0)
        return;
    QPointer<frmAssi> self(this);
    setTop(static_cast<double>(Top()) + std::abs(top));
    platform::DoEvents();
    if (!form)
        return;
    platform::SetTop(form, 0);
    platform::DoEvents();
}

void frmAssi::ZoomBubble()
{
    if (!bubbleAnimation_ || !thisBubbleForm_)
        return;
    helpAnimation1_->setLineColor(bubbleAniLineColor_);
    helpAnimation1_->setAnimateSteps(bubbleAniSteps_);
    helpAnimation1_->setRoundRadiusX(bubbleAniRadiusX_);
    helpAnimation1_->setRoundRadiusY(bubbleAniRadiusY_);
    helpAnimation1_->Animate(thisBubbleForm_);
}

// --- floating ----------------------------------------------------------------------------

void frmAssi::setFloating(bool on)
{
    if (floating_ == on && translucent_ == (on && platform::IsComposited()))
        return;
    floating_ = on;
    ApplyFloating();
}

void frmAssi::ApplyFloating()
{
    const bool translucent = floating_ && platform::IsComposited();
    titleShape_->setVisible(!floating_);
    titleLabel_->setVisible(!floating_);
    cmdClose_->setVisible(!floating_);
    setAttribute(Qt::WA_OpaquePaintEvent, !floating_);
    if (translucent != testAttribute(Qt::WA_TranslucentBackground)) {
        // The window system gives a window an alpha channel when it is made: a window that
        // has been made is made anew.
        const bool shown = isVisible();
        const bool made = testAttribute(Qt::WA_WState_Created);
        if (shown)
            hide();
        if (made)
            destroy(true, true);
        setAttribute(Qt::WA_TranslucentBackground, translucent);
        if (shown)
            show();
    }
    translucent_ = translucent;
    shape_ = QRegion();
    shapeSource_ = ShapeSource();
    if (!floating_ || translucent_)
        clearMask();
    FloatingStrip();
    LayoutWindow();
    client_->setGeometry(floating_ ? rect()
                                   : rect().adjusted(platform::Metrics::DialogFrameX, platform::Metrics::DialogFrameY,
                                                     -platform::Metrics::DialogFrameX, -platform::Metrics::DialogFrameY));
    update();
    picture1_->update();
}

void frmAssi::FloatingStrip()
{
    body_ = QRect();
    if (!floating_)
        return;
    const QImage& strip = animatorBitmap_.Image();
    body_ = floating::BodyBounds(strip, platform::Screen::ToPixelsX(player_->Width()),
                                 platform::Screen::ToPixelsY(player_->Height()), floating::KeyOf(strip));
}

QRect frmAssi::BodyRectPx() const
{
    const QRect frame(0, 0, platform::Screen::ToPixelsX(player_->Width()), platform::Screen::ToPixelsY(player_->Height()));
    if (!floating_ || body_.isEmpty())
        return frame.translated(picture1_->pos() + client_->pos());
    return body_.translated(picture1_->pos() + client_->pos());
}

void frmAssi::PaintFloating(QWidget* on)
{
    const QImage& drawn = picture1_->surface().Image();
    const QImage& strip = animatorBitmap_.Image();
    const int sx = player_->FrameLeftPx();
    QImage frame2x = on->devicePixelRatioF() > 1.0 ? Frame2x() : QImage();
    // The body's coverage of the frame shown, from the finest drawing there is.
    auto cutOut = [&] {
        if (!frame2x.isNull())
            return floating::Cutout(frame2x, strip2x_, 2 * sx, floating::KeyOf(strip2x_));
        if (sx >= 0)
            return floating::Cutout(drawn, strip, sx, floating::KeyOf(strip));
        QImage none(drawn.size(), QImage::Format_ARGB32_Premultiplied);
        none.fill(Qt::transparent);
        return none;
    };
    const QRectF target(0, 0, drawn.width(), drawn.height());
    QPainter p(on);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (translucent_) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(target, cutOut());
        return;
    }
    // Without per-pixel alpha the shape cuts the body out; its pixels stay solid.
    if (frame2x.isNull())
        p.drawImage(target, drawn);
    else
        p.drawImage(QRectF(0, 0, frame2x.width() / 2.0, frame2x.height() / 2.0), frame2x);
    // The shape depends on the frame alone: the repaint a new shape asks for reuses it.
    const ShapeSource source{sx, strip.cacheKey(), frame2x.isNull() ? 0 : strip2x_.cacheKey(), on->mapTo(this, QPoint(0, 0))};
    if (source == shapeSource_)
        return;
    shapeSource_ = source;
    const QRegion shape = floating::MaskOf(cutOut(), frame2x.isNull() ? 1 : 2).translated(source.at);
    if (shape == shape_)
        return;
    shape_ = shape;
    // Not from inside a paint. This paint was clipped to the old shape, so what the new one
    // adds is drawn again.
    QTimer::singleShot(0, this, [this, shape] {
        if (!floating_ || translucent_ || shape_ != shape)
            return;
        setMask(shape.isEmpty() ? QRegion(0, 0, 1, 1) : shape);
        picture1_->update();
    });
}

QImage frmAssi::Frame2x() const
{
    const int sx = player_->FrameLeftPx();
    const int w = platform::Screen::ToPixelsX(player_->Width());
    const int h = platform::Screen::ToPixelsY(player_->Height());
    if (strip2x_.isNull() || sx < 0 || w <= 0 || h <= 0)
        return QImage();
    return strip2x_.copy(2 * sx, 0, 2 * w, 2 * h).convertToFormat(QImage::Format_RGB32);
}

void frmAssi::PaintDense(QWidget* on)
{
    const platform::Surface& surface = picture1_->surface();
    QPainter p(on);
    p.fillRect(on->rect(), platform::ToQColor(surface.BackColor()));
    // Without a double-size strip the frame is scaled smoothly rather than in blocks.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage& drawn = surface.Image();
    p.drawImage(QRectF(0, 0, drawn.width(), drawn.height()), drawn);
    QImage frame2x = Frame2x();
    if (!frame2x.isNull()) {
        frame2x.setDevicePixelRatio(2.0);
        p.drawImage(QRectF(0, 0, frame2x.width() / 2.0, frame2x.height() / 2.0), frame2x);
    }
}

void frmAssi::PlayerStep()
{
    if (!player_->Step())
        return;
    // Told from the event loop: the tick's own handlers (the opener's AnimationEnd) come
    // first, and a listener that is not the opener hears of the end all the same; not when
    // another animation has been loaded meanwhile, whose course has not ended.
    QTimer::singleShot(0, this, [this, course = parts_->courses.Generation()] {
        if (parts_->courses.Generation() == course)
            emit AnimationFinished();
    });
}

} // namespace hbctl
