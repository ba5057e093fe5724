// SPDX-License-Identifier: MIT
#pragma once

/// \file helpbutton.h
/// \brief HelpButton, the push button for bubbles.

#include "hbctl/enums.h"
#include "hbctl/error.h"
#include "hbctl/hbctl_export.h"
#include "hbctl/propertybag.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include <memory>

/// \cond internal
namespace VelmoraHintbox {
template <class Control>
struct PrivateOf;
} // namespace VelmoraHintbox
/// \endcond

/// \brief The bubble button: a capsule 22 pixels high with a glossy ball at its left end and
/// its caption beside it.
///
/// The button is drawn from a template in its own colours (#BackColor, #ButtonColor,
/// #BorderColor, #HightLightColor1, #HightLightColor2) in four states: normal, highlighted
/// (the mouse over it), pressed and disabled. A "|" in the #Caption marks the access key:
/// "E|xit" shows "Exit" with the x underlined, and Alt+X presses the button. A click, Enter,
/// Space or the access key shows the pressed look for a moment, then raises Click(). The
/// height is always 22 pixels, whatever the form gives it.
///
/// With #AutoRefresh false (the default) the colour, caption and font setters only store
/// their values: the button shows them when it is next shown, or after a later setting with
/// #AutoRefresh true. Refresh() repaints but keeps the drawn colours.
///
/// Positions in the events are in twips (1/1440 inch). Colours are 0x00BBGGRR values, or
/// 0x800000nn for the desktop palette's system colour nn (see colours.h).
///
/// Each property has its own change signal, raised only when the value really changes (also
/// when ReadProperties() changes it); PropertyChanged() is raised for every setting, as a
/// designer needs to save the form. A host may delete the button from any of its signals.
///
/// In a right-to-left layout direction the button is mirrored: the ball at its right end, the
/// caption's alignment from the right.
///
/// Errors (VelmoraHintbox::Error): 6 (overflow) from setMousePointer() and ReadProperties()
/// for a mouse pointer outside -32768 to 32767.
class HBCTL_EXPORT HelpButton : public QWidget {
    Q_OBJECT
    /// The text; one "|" marks the access key, the letter after it. A text with more than
    /// one "|" is refused and the old caption stays. Default "HelpButton"; saved as
    /// "Caption".
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption NOTIFY CaptionChanged)
    /// Where the caption stands: a VelmoraHintbox::AligmentTyp (default
    /// VelmoraHintbox::alToLeft). Saved as "Aligment".
    Q_PROPERTY(VelmoraHintbox::AligmentTyp Aligment READ Aligment WRITE setAligment NOTIFY AligmentChanged)
    /// The colour around the capsule (default 0x00C0FFFF, pale yellow). Saved as
    /// "BackColor".
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor NOTIFY BackColorChanged)
    /// The capsule's body (default 0x00C0FFFF). Saved as "ButtonColor".
    Q_PROPERTY(quint32 ButtonColor READ ButtonColor WRITE setButtonColor NOTIFY ButtonColorChanged)
    /// The capsule's outline (default 0x00C0C0C0). Saved as "BorderColor".
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE setBorderColor NOTIFY BorderColorChanged)
    /// The inner light of the highlighted and pressed looks (default 0x00FFFFFF). Saved as
    /// "HightLightColor1".
    Q_PROPERTY(quint32 HightLightColor1 READ HightLightColor1 WRITE setHightLightColor1 NOTIFY HightLightColor1Changed)
    /// The outer light of the highlighted and pressed looks (default 0x00808080). Saved as
    /// "HightLightColor2".
    Q_PROPERTY(quint32 HightLightColor2 READ HightLightColor2 WRITE setHightLightColor2 NOTIFY HightLightColor2Changed)
    /// The mouse pointer over the button: a VelmoraHintbox::MousePointers value, 16-bit
    /// (default VelmoraHintbox::mpDefault). Saved as "MousePointer".
    Q_PROPERTY(VelmoraHintbox::MousePointers MousePointer READ MousePointer WRITE setMousePointer NOTIFY MousePointerChanged)
    /// The pointer shown with #MousePointer VelmoraHintbox::mpCustom (default none). Saved as
    /// "MouseIcon".
    Q_PROPERTY(QImage MouseIcon READ MouseIcon WRITE setMouseIcon NOTIFY MouseIconChanged)
    /// The caption's font (default the parent's font). Saved as "Font".
    Q_PROPERTY(QFont Font READ Font WRITE setFont NOTIFY FontChanged)
    /// The caption's colour (default 0, black). Saved as "FontColor".
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE setFontColor NOTIFY FontColorChanged)
    /// The caption's colour while the button is disabled (default 0x00808080). Saved as
    /// "FontGrayColor".
    Q_PROPERTY(quint32 FontGrayColor READ FontGrayColor WRITE setFontGrayColor NOTIFY FontGrayColorChanged)
    /// Whether the button takes the mouse and the keyboard (default true); a disabled button
    /// shows its grey look. Saved as "Enable".
    Q_PROPERTY(bool Enable READ Enable WRITE setEnable NOTIFY EnableChanged)
    /// Whether the colour, caption, font and #Enable setters repaint at once (default
    /// false). Saved as "AutoRefresh".
    Q_PROPERTY(bool AutoRefresh READ AutoRefresh WRITE setAutoRefresh NOTIFY AutoRefreshChanged)
    /// The colour of the dotted focus rectangle. A new button has 0x80000008 (window text);
    /// saved as "FocusColor" with the default 0. Setting it does not repaint.
    Q_PROPERTY(quint32 FocusColor READ FocusColor WRITE setFocusColor NOTIFY FocusColorChanged)

public:
    /// A button with the default settings, as a child of \a parent. It draws itself when it
    /// is first shown.
    explicit HelpButton(QWidget* parent = nullptr);
    /// Lets go of the mouse if the button holds it.
    ~HelpButton() override;

    /// The #Caption property.
    QString Caption() const;
    /// Sets #Caption (refused when \a value holds more than one "|").
    void setCaption(const QString& value);
    /// The #Aligment property.
    VelmoraHintbox::AligmentTyp Aligment() const;
    /// Sets #Aligment.
    void setAligment(VelmoraHintbox::AligmentTyp value);
    /// Sets #Aligment from a number; any number is kept.
    void setAligment(int value);
    /// The #BackColor property.
    quint32 BackColor() const;
    /// Sets #BackColor.
    void setBackColor(quint32 value);

    /// Paints the current state again, without taking new colours. With \a Zwang the
    /// highlighted look (pressed, while pressed) shows although the mouse is elsewhere.
    Q_INVOKABLE void Refresh(bool Zwang = false);

    /// The #ButtonColor property.
    quint32 ButtonColor() const;
    /// Sets #ButtonColor.
    void setButtonColor(quint32 value);
    /// The #BorderColor property.
    quint32 BorderColor() const;
    /// Sets #BorderColor.
    void setBorderColor(quint32 value);
    /// The #HightLightColor1 property.
    quint32 HightLightColor1() const;
    /// Sets #HightLightColor1.
    void setHightLightColor1(quint32 value);
    /// The #HightLightColor2 property.
    quint32 HightLightColor2() const;
    /// Sets #HightLightColor2.
    void setHightLightColor2(quint32 value);
    /// The #MousePointer property.
    VelmoraHintbox::MousePointers MousePointer() const;
    /// Sets #MousePointer.
    /// \throws VelmoraHintbox::Error 6 (overflow) for a value outside -32768 to 32767.
    void setMousePointer(VelmoraHintbox::MousePointers value);
    /// Sets #MousePointer from a number.
    /// \throws VelmoraHintbox::Error 6 (overflow) for a value outside -32768 to 32767.
    void setMousePointer(int value);
    /// The #MouseIcon property.
    QImage MouseIcon() const;
    /// Sets #MouseIcon.
    void setMouseIcon(const QImage& value);
    /// The #Font property.
    QFont Font() const;
    /// Sets #Font.
    void setFont(const QFont& value);
    /// The #FontColor property.
    quint32 FontColor() const;
    /// Sets #FontColor.
    void setFontColor(quint32 value);
    /// The #FontGrayColor property.
    quint32 FontGrayColor() const;
    /// Sets #FontGrayColor.
    void setFontGrayColor(quint32 value);
    /// The #Enable property.
    bool Enable() const;
    /// Sets #Enable and enables or disables the widget.
    void setEnable(bool value);
    /// The #AutoRefresh property.
    bool AutoRefresh() const;
    /// Sets #AutoRefresh; nothing is repainted.
    void setAutoRefresh(bool value);
    /// The #FocusColor property.
    quint32 FocusColor() const;
    /// Sets #FocusColor, without repainting.
    void setFocusColor(quint32 value);

    /// Opens a web address, mail address or file with the desktop (surrounding blanks are
    /// removed). Failures are not reported.
    Q_INVOKABLE void GotoLink(const QString& Link);
    /// Shows the library's About box, modal.
    Q_INVOKABLE void ShowAboutBox();

    /// Takes the settings saved in \a bag; a missing key gives the default. Nothing is
    /// repainted.
    /// \throws VelmoraHintbox::Error 6 (overflow) for a saved mouse pointer outside -32768
    /// to 32767.
    void ReadProperties(const VelmoraHintbox::PropertyBag& bag);
    /// Saves the settings into \a bag; values equal to their defaults are left out.
    void WriteProperties(VelmoraHintbox::PropertyBag& bag) const;

signals:
    /// The button was pressed (a click with the secondary mouse button up, Enter, Space or
    /// the access key); the pressed look has been shown.
    void Click();
    /// A key went down while the button had the focus (after Click() for Enter).
    void KeyDown(int KeyCode, int Shift);
    /// A key produced the character \a KeyAscii.
    void KeyPress(int KeyAscii);
    /// A key went up.
    void KeyUp(int KeyCode, int Shift);
    /// A mouse button went down over the button; \a x and \a y in twips.
    void MouseDown(int Button, int Shift, float x, float y);
    /// The mouse moved over the button (or anywhere while it holds the mouse).
    void MouseMove(int Button, int Shift, float x, float y);
    /// A mouse button went up.
    void MouseUp(int Button, int Shift, float x, float y);
    /// The mouse left the button.
    void MouseOut();
    /// A setter was called for the property \a name (also with the value it already had),
    /// so a designer saves the form. A refused caption raises nothing.
    void PropertyChanged(const QString& name);
    /// #Caption changed.
    void CaptionChanged(const QString& Caption);
    /// #Aligment changed.
    void AligmentChanged(VelmoraHintbox::AligmentTyp Aligment);
    /// #BackColor changed.
    void BackColorChanged(quint32 BackColor);
    /// #ButtonColor changed.
    void ButtonColorChanged(quint32 ButtonColor);
    /// #BorderColor changed.
    void BorderColorChanged(quint32 BorderColor);
    /// #HightLightColor1 changed.
    void HightLightColor1Changed(quint32 HightLightColor1);
    /// #HightLightColor2 changed.
    void HightLightColor2Changed(quint32 HightLightColor2);
    /// #MousePointer changed.
    void MousePointerChanged(VelmoraHintbox::MousePointers MousePointer);
    /// #MouseIcon changed.
    void MouseIconChanged(const QImage& MouseIcon);
    /// #Font changed.
    void FontChanged(const QFont& Font);
    /// #FontColor changed.
    void FontColorChanged(quint32 FontColor);
    /// #FontGrayColor changed.
    void FontGrayColorChanged(quint32 FontGrayColor);
    /// #Enable changed.
    void EnableChanged(bool Enable);
    /// #AutoRefresh changed.
    void AutoRefreshChanged(bool AutoRefresh);
    /// #FocusColor changed.
    void FocusColorChanged(quint32 FocusColor);

protected:
    /// Presses the button for its access key.
    bool event(QEvent* event) override;
    /// Shows the painted button.
    void paintEvent(QPaintEvent* event) override;
    /// Repaints at the new width; the height goes back to 22 pixels.
    void resizeEvent(QResizeEvent* event) override;
    /// Draws the button in its current colours.
    void showEvent(QShowEvent* event) override;
    /// Mirrors the control when its layout direction changes.
    void changeEvent(QEvent* event) override;
    /// Enter and Space flash and raise Click(), then KeyDown() and KeyPress().
    void keyPressEvent(QKeyEvent* event) override;
    /// Raises KeyUp().
    void keyReleaseEvent(QKeyEvent* event) override;
    /// Raises MouseDown().
    void mousePressEvent(QMouseEvent* event) override;
    /// Raises MouseUp(), and Click() after the flash for a click.
    void mouseReleaseEvent(QMouseEvent* event) override;
    /// Tracks the mouse: the highlighted look, MouseMove(), MouseOut().
    void mouseMoveEvent(QMouseEvent* event) override;
    /// Raises MouseOut() when the mouse leaves.
    void leaveEvent(QEvent* event) override;
    /// Shows the focus rectangle.
    void focusInEvent(QFocusEvent* event) override;
    /// Hides the focus rectangle.
    void focusOutEvent(QFocusEvent* event) override;

private:
    class Private;
    template <class Control>
    friend struct VelmoraHintbox::PrivateOf;
    const std::unique_ptr<Private> d;
};
