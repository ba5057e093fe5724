// SPDX-License-Identifier: MIT
#pragma once

/// \file helplabel.h
/// \brief HelpLabel, the link label for bubbles.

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

/// \brief The link label: a small glossy icon and a caption of one or more lines.
///
/// The icon at the top left (a ball, a triangle pointing down or one pointing up, chosen by
/// #Style) lights up while the mouse is over the label and brightens while it is pressed;
/// the caption stands beside it. The label raises MouseOver() and MouseOut() as the mouse
/// comes and goes, shows a dotted focus rectangle in #FocusColor, and answers a click or
/// Enter with a short pressed flash and Click(). What a click does is up to the host, for
/// instance GotoLink() with the label's own caption.
///
/// Positions in the events are in twips (1/1440 inch). Colours are 0x00BBGGRR values, or
/// 0x800000nn for the desktop palette's system colour nn (see colours.h).
///
/// Each property has its own change signal, raised only when the value really changes (also
/// when ReadProperties() changes it); PropertyChanged() is raised for every setting, as a
/// designer needs to save the form. A host may delete the label from any of its signals.
///
/// In a right-to-left layout direction the label is mirrored: the icon at the top right, each
/// line of the caption ending beside it.
///
/// Errors (VelmoraHintbox::Error): 326 from setStyle() and ReadProperties() for a style
/// outside 0 to 2 (no such icon); 6 (overflow) from setMousePointer() and ReadProperties()
/// for a mouse pointer outside -32768 to 32767.
class HBCTL_EXPORT HelpLabel : public QWidget {
    Q_OBJECT
    /// The icon: a VelmoraHintbox::LabelStyleTyp (default VelmoraHintbox::laRound). Saved as
    /// "Style". A value outside 0 to 2 is stored and then raises VelmoraHintbox::Error 326; the
    /// old icons stay.
    Q_PROPERTY(VelmoraHintbox::LabelStyleTyp Style READ Style WRITE setStyle NOTIFY StyleChanged)
    /// The colour behind icon and caption. A new label has 0x00C0FFFF (pale yellow); saved
    /// as "BackColor" with the default 0x8000000F (button face).
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor NOTIFY BackColorChanged)
    /// The pointer shown with #MousePointer VelmoraHintbox::mpCustom (default none). Saved as
    /// "MouseIcon".
    Q_PROPERTY(QImage MouseIcon READ MouseIcon WRITE setMouseIcon NOTIFY MouseIconChanged)
    /// The mouse pointer over the label: a VelmoraHintbox::MousePointers value, 16-bit
    /// (default VelmoraHintbox::mpDefault). Saved as "MousePointer".
    Q_PROPERTY(VelmoraHintbox::MousePointers MousePointer READ MousePointer WRITE setMousePointer NOTIFY MousePointerChanged)
    /// The text; lines are separated by carriage returns (a CR LF pair or a lone line feed
    /// ends a line too). Default "HelpLabel"; saved as "Caption".
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption NOTIFY CaptionChanged)
    /// The caption's font. A new label has Arial 8.25 pt; saved as "Font", read back with
    /// the parent's font as the default.
    Q_PROPERTY(QFont Font READ Font WRITE setFont NOTIFY FontChanged)
    /// The caption's colour (default 0, black). Saved as "FontColor".
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE setFontColor NOTIFY FontColorChanged)
    /// The colour of the dotted focus rectangle. A new label has 0x80000008 (window text);
    /// saved as "FocusColor" with the default 0. Setting it does not repaint: the rectangle
    /// has the new colour the next time it shows.
    Q_PROPERTY(quint32 FocusColor READ FocusColor WRITE setFocusColor NOTIFY FocusColorChanged)

public:
    /// A label with the design settings above, its icons loaded, as a child of \a parent.
    explicit HelpLabel(QWidget* parent = nullptr);
    /// Lets go of the mouse if the label holds it.
    ~HelpLabel() override;

    /// Paints the icon for the current state again, over the old one. With \a Cleaning the
    /// label is cleared first and the caption drawn too. \a Zwang has no effect.
    Q_INVOKABLE void Refresh(bool Zwang = false, bool Cleaning = false);

    /// The #Style property.
    VelmoraHintbox::LabelStyleTyp Style() const;
    /// Sets #Style, loads its icons and repaints with clearing.
    /// \throws VelmoraHintbox::Error 326 for a value outside 0 to 2 (stored all the same).
    void setStyle(VelmoraHintbox::LabelStyleTyp value);
    /// Sets #Style from a number, as setStyle(VelmoraHintbox::LabelStyleTyp) does.
    /// \throws VelmoraHintbox::Error 326 for a value outside 0 to 2 (stored all the same).
    void setStyle(int value);
    using QWidget::setStyle;
    /// The #BackColor property.
    quint32 BackColor() const;
    /// Sets #BackColor and repaints with clearing.
    void setBackColor(quint32 value);
    /// The #MouseIcon property.
    QImage MouseIcon() const;
    /// Sets #MouseIcon.
    void setMouseIcon(const QImage& value);
    /// The #MousePointer property.
    VelmoraHintbox::MousePointers MousePointer() const;
    /// Sets #MousePointer.
    /// \throws VelmoraHintbox::Error 6 (overflow) for a value outside -32768 to 32767.
    void setMousePointer(VelmoraHintbox::MousePointers value);
    /// Sets #MousePointer from a number.
    /// \throws VelmoraHintbox::Error 6 (overflow) for a value outside -32768 to 32767.
    void setMousePointer(int value);
    /// The #Caption property.
    QString Caption() const;
    /// Sets #Caption and repaints with clearing.
    void setCaption(const QString& value);
    /// The #Font property.
    QFont Font() const;
    /// Sets #Font and repaints with clearing.
    void setFont(const QFont& value);
    /// The #FontColor property.
    quint32 FontColor() const;
    /// Sets #FontColor and repaints with clearing.
    void setFontColor(quint32 value);
    /// The #FocusColor property.
    quint32 FocusColor() const;
    /// Sets #FocusColor, without repainting.
    void setFocusColor(quint32 value);

    /// Opens a web address, mail address or file with the desktop (surrounding blanks are
    /// removed). Failures are not reported.
    Q_INVOKABLE void GotoLink(const QString& Link);
    /// Shows the library's About box, modal.
    Q_INVOKABLE void ShowAboutBox();

    /// Takes the settings saved in \a bag, in the order Style, BackColor, MouseIcon,
    /// MousePointer, Caption, FontColor, Font, FocusColor; a missing key gives the default.
    /// MouseIcon and Font go through their setters.
    /// \throws VelmoraHintbox::Error 326 for a saved style outside 0 to 2, and 6 (overflow)
    /// for a saved mouse pointer outside -32768 to 32767.
    void ReadProperties(const VelmoraHintbox::PropertyBag& bag);
    /// Saves the settings into \a bag; values equal to their defaults are left out.
    void WriteProperties(VelmoraHintbox::PropertyBag& bag) const;

signals:
    /// The label was clicked with the main mouse button (the secondary one up), or Enter
    /// was pressed on it; the pressed flash has been shown.
    void Click();
    /// A key went down while the label had the focus (after Click() for Enter).
    void KeyDown(int KeyCode, int Shift);
    /// A key produced the character \a KeyAscii.
    void KeyPress(int KeyAscii);
    /// A key went up.
    void KeyUp(int KeyCode, int Shift);
    /// A mouse button went down over the label; \a x and \a y in twips.
    void MouseDown(int Button, int Shift, float x, float y);
    /// The mouse moved over the label (or anywhere while it holds the mouse).
    void MouseMove(int Button, int Shift, float x, float y);
    /// A mouse button went up.
    void MouseUp(int Button, int Shift, float x, float y);
    /// The mouse left the label.
    void MouseOut();
    /// The mouse came over the label.
    void MouseOver();
    /// A setter was called for the property \a name (also with the value it already had),
    /// so a designer saves the form.
    void PropertyChanged(const QString& name);
    /// #Style changed.
    void StyleChanged(VelmoraHintbox::LabelStyleTyp Style);
    /// #BackColor changed.
    void BackColorChanged(quint32 BackColor);
    /// #MouseIcon changed.
    void MouseIconChanged(const QImage& MouseIcon);
    /// #MousePointer changed.
    void MousePointerChanged(VelmoraHintbox::MousePointers MousePointer);
    /// #Caption changed.
    void CaptionChanged(const QString& Caption);
    /// #Font changed.
    void FontChanged(const QFont& Font);
    /// #FontColor changed.
    void FontColorChanged(quint32 FontColor);
    /// #FocusColor changed.
    void FocusColorChanged(quint32 FocusColor);

protected:
    /// Shows the painted label.
    void paintEvent(QPaintEvent* event) override;
    /// Repaints with clearing at the new size.
    void resizeEvent(QResizeEvent* event) override;
    /// The first painting.
    void showEvent(QShowEvent* event) override;
    /// Mirrors the control when its layout direction changes.
    void changeEvent(QEvent* event) override;
    /// Enter flashes and raises Click(), then KeyDown() and KeyPress().
    void keyPressEvent(QKeyEvent* event) override;
    /// Raises KeyUp().
    void keyReleaseEvent(QKeyEvent* event) override;
    /// Raises MouseDown().
    void mousePressEvent(QMouseEvent* event) override;
    /// Raises MouseUp(), and Click() after the flash for a click.
    void mouseReleaseEvent(QMouseEvent* event) override;
    /// Tracks the mouse: MouseOver(), MouseMove(), MouseOut().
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
