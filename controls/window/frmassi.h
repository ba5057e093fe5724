// SPDX-License-Identifier: MIT
#pragma once

// The assistant window: a small floating window with a title band and a close button of
// its own, the picture box on which the animation player paints the frames, the timer
// that drives the player, and the placement of the assistant's speech bubble.
//
// One instance for the process's shared character: Instance() creates it (unloaded, so
// that the assistant control can connect to Loaded before it calls Load()); Existing() only
// asks. A character of its own makes its windows with Create(). The window deletes itself
// after it has unloaded, and the next Instance() creates a fresh one.

#include "platform/form.h"
#include "platform/geometry.h"
#include "characterparts.h"
#include "controls/playback/animationview.h"
#include "controls/playback/player.h"

#include "platform/picture.h"

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>

#include <cstdint>
#include <memory>

namespace platform {
class CommandButton;
class Control;
class Label;
class PictureBox;
class Shape;
class Timer;
} // namespace platform

namespace hbctl {

// The window's title until a control gives it one, and the control's default title.
inline constexpr char kDefaultTitle[] = "DiveVud";

class Clock;
class FormAnimation;
class HelpAnimation;


// The assistant window is the view the player shows its frames in.
class frmAssi : public platform::Form, public AnimationView {
    Q_OBJECT
    Q_PROPERTY(int AnimatorLast READ AnimatorLast WRITE setAnimatorLast)
    Q_PROPERTY(int AnimatorWidth READ AnimatorWidth WRITE setAnimatorWidth)
    Q_PROPERTY(int AnimatorHeight READ AnimatorHeight WRITE setAnimatorHeight)
    Q_PROPERTY(QString Titel READ Titel WRITE setTitel)
    Q_PROPERTY(QFont TitelFont READ TitelFont WRITE setTitelFont)
    Q_PROPERTY(bool BubbleAnimation READ BubbleAnimation WRITE setBubbleAnimation)
    Q_PROPERTY(int BubbleAniSteps READ BubbleAniSteps WRITE setBubbleAniSteps)
    Q_PROPERTY(int BubbleAniRadiusX READ BubbleAniRadiusX WRITE setBubbleAniRadiusX)
    Q_PROPERTY(int BubbleAniRadiusY READ BubbleAniRadiusY WRITE setBubbleAniRadiusY)
    Q_PROPERTY(quint32 BubbleAniLineColor READ BubbleAniLineColor WRITE setBubbleAniLineColor)
    Q_PROPERTY(bool CloseStop READ CloseStop WRITE setCloseStop)
    Q_PROPERTY(bool Modal READ Modal WRITE setModal)
    Q_PROPERTY(bool FirstShow READ FirstShow WRITE setFirstShow)
    Q_PROPERTY(bool Floating READ Floating WRITE setFloating)

public:
    static frmAssi* Instance();
    static frmAssi* Existing();
    // True when the window exists and is loaded; never creates it.
    static bool IsInstanceLoaded();
    // A new, unloaded window of the character `parts` belongs to; Instance() never hands it out.
    static frmAssi* Create(std::shared_ptr<CharacterParts> parts);

    // The character this window shows.
    CharacterParts& Parts() const { return *parts_; }

    // Controls, by the names the assistant control uses.
    platform::PictureBox* Picture1() const { return picture1_; }
    platform::Timer* Timer1() const { return timer1_; }
    platform::Shape* TitelShape() const { return titleShape_; }
    platform::Label* TitelLabel() const { return titleLabel_; }
    platform::CommandButton* CMDClose() const { return cmdClose_; }
    platform::CommandButton* Dummy() const { return dummy_; }
    hbctl::HelpAnimation* HelpAnimation1() const { return helpAnimation1_; }
    hbctl::FormAnimation* FormAnimation1() const { return formAnimation1_; }

    // Properties.
    const platform::Picture& AnimatorBitmap() const { return animatorBitmap_; }
    void setAnimatorBitmap(const platform::Picture& picture);
    // The same strip drawn at twice the size, shown on high-density screens; none: the
    // normal strip, smoothly scaled.
    const QImage& AnimatorBitmap2x() const { return strip2x_; }
    void setAnimatorBitmap2x(const QImage& strip) { strip2x_ = strip; }
    // The course item that the next tick plays (from 1).
    int AnimatorLast() const { return player_->Last(); }
    void setAnimatorLast(int index) { player_->setLast(index); }
    int AnimatorWidth() const { return player_->Width(); }
    void setAnimatorWidth(int twips);
    int AnimatorHeight() const { return player_->Height(); }
    void setAnimatorHeight(int twips);
    const QString& Titel() const { return title_; }
    void setTitel(const QString& text);
    const QFont& TitelFont() const { return titleFont_; }
    void setTitelFont(const QFont& font);
    bool BubbleAnimation() const { return bubbleAnimation_; }
    void setBubbleAnimation(bool on) { bubbleAnimation_ = on; }
    int BubbleAniSteps() const { return bubbleAniSteps_; }
    // 16 bits: values that do not fit raise platform::Error 6.
    void setBubbleAniSteps(int steps);
    int BubbleAniRadiusX() const { return bubbleAniRadiusX_; }
    void setBubbleAniRadiusX(int twips) { bubbleAniRadiusX_ = twips; }
    int BubbleAniRadiusY() const { return bubbleAniRadiusY_; }
    void setBubbleAniRadiusY(int twips) { bubbleAniRadiusY_ = twips; }
    quint32 BubbleAniLineColor() const { return bubbleAniLineColor_; }
    void setBubbleAniLineColor(quint32 colour) { bubbleAniLineColor_ = colour; }
    bool CloseStop() const { return closeStop_; }
    void setCloseStop(bool on) { closeStop_ = on; }
    bool Modal() const { return modal_; }
    // Also disables the close button while a modal bubble is up.
    void setModal(bool on);
    bool FirstShow() const { return firstShow_; }
    void setFirstShow(bool on) { firstShow_ = on; }
    QWidget* ThisBubbleForm() const { return thisBubbleForm_; }
    void setThisBubbleForm(QWidget* form) { thisBubbleForm_ = form; }
    bool Busy() const { return busy_; }

    // Floating: no title band and no box, only the character's body shows (see-through
    // pixel by pixel where a compositor runs, a shaped window elsewhere).
    bool Floating() const { return floating_; }
    void setFloating(bool on);
    // True when the floating window is see-through pixel by pixel.
    bool Translucent() const { return floating_ && translucent_; }
    // The body of the character's frames in window pixels (the whole picture when not floating).
    QRect BodyRectPx() const;

    // Bubble placement.
    void MovingForm();
    void CheckTop();
    void CheckLeft();
    void HideBubble();
    void RestoreBubble();
    void ZoomBubble();
    // The bubble's rectangle in pixels for placement P (0 above left, 1 above right,
    // 2 below left, 3 below right); left and right exchanged for a right-to-left bubble.
    platform::RectPx BubbleRect(int P) const;
    // The same from plain numbers (twips; tpp rounded): the window's L, T, W, H, the
    // bubble form's width and height, the pointer height and the offset.
    static platform::RectPx BubbleRectFor(int P, int L, int T, int W, int H, int BW, int BH, int TH, int OS,
                                          int tppx, int tppy);

    // The placement (as for BubbleRect) at which the bubble fits on the screen.
    int FittingPlacement() const;
    // While the window glides: a shown bubble keeps its place beside the window, and moves
    // to the corner where it fits (reshaped, no zoom, nothing hidden) when the old one stops
    // fitting. `start` only notes where the bubble stands now.
    void FollowBubble(bool start = false);

    // Lays the title band, close button and picture box out and sizes the window.
    void LayoutWindow();
    // Shows a course item's frame without playing on (playback/player.h).
    void ShowCourseFrame(int index) { player_->ShowCourseFrame(index); }
    // One tick of the animation player (playback/player.h).
    void PlayerStep();

    // The view: frames go to the picture box.
    void ShowFrame(const QImage& strip, const QRect& region) override;
    int TwipsPerPixelX() const override;
    int TwipsPerPixelY() const override;

    // The 8 x 8 close glyph: a black X on white (white is the mask colour).
    static QImage CloseGlyph();

signals:
    // An animation has been loaded and is about to start.
    void AnimationBegin();
    // The player has come to the end of a course that does not repeat (after the tick's
    // other handlers have heard of it, whoever listens to the timer).
    void AnimationFinished();

protected:
    void OnLoad() override;
    void OnActivate() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit frmAssi(std::shared_ptr<CharacterParts> parts);
    ~frmAssi() override;

    // `pressed` is the control that got the press (none for the window's own frame).
    void BeginDrag(int button, platform::Control* pressed);
    void OnMouseUp();
    void CloseClicked();
    void ApplyFloating();
    void PaintFloating(QWidget* on);
    void PaintDense(QWidget* on);
    // The frame shown now from the double-size strip; null when there is none.
    QImage Frame2x() const;
    void FloatingStrip();

    QWidget* client_ = nullptr; // the area inside the dialog frame
    platform::PictureBox* picture1_ = nullptr;
    platform::Timer* timer1_ = nullptr;
    platform::Shape* titleShape_ = nullptr;
    platform::Label* titleLabel_ = nullptr;
    platform::CommandButton* cmdClose_ = nullptr;
    platform::CommandButton* dummy_ = nullptr;
    HelpAnimation* helpAnimation1_ = nullptr;
    FormAnimation* formAnimation1_ = nullptr;

    const std::shared_ptr<CharacterParts> parts_;
    std::unique_ptr<Clock> clock_;       // Timer1 as the player's clock
    std::unique_ptr<SoundOutput> sound_; // the character's sound output as the player's
    std::unique_ptr<Player> player_;
    platform::Picture animatorBitmap_;
    QString title_;
    QFont titleFont_;
    bool bubbleAnimation_ = true;
    int bubbleAniSteps_ = 10;
    int bubbleAniRadiusX_ = 150;
    int bubbleAniRadiusY_ = 150;
    quint32 bubbleAniLineColor_ = 0;
    bool closeStop_ = false;
    bool modal_ = false;
    bool firstShow_ = true;
    QPointer<QWidget> thisBubbleForm_;
    bool busy_ = false;
    QPoint pressGlobal_; // where the last button press on the window went down
    // Buttons pressed on the character or the title whose release is still to be reported.
    Qt::MouseButtons awaitingRelease_;
    QPointer<QWidget> followed_; // the bubble FollowBubble keeps at bubbleOffset_
    QPoint bubbleOffset_;        // pixels from the window's top-left corner
    bool floating_ = false;
    bool translucent_ = false;
    QRect body_;        // the frames' body in frame pixels, while floating
    QRegion shape_;     // the window's shape while floating without a compositor
    // What shape_ was made from: the frame's place, its strips, the picture's offset.
    struct ShapeSource {
        int sx = -1;
        qint64 strip = 0;
        qint64 strip2x = 0;
        QPoint at;
        bool operator==(const ShapeSource&) const = default;
    };
    ShapeSource shapeSource_;
    QImage strip2x_;
};

} // namespace hbctl
