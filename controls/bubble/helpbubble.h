// SPDX-License-Identifier: MIT
#pragma once

/// \file helpbubble.h
/// \brief HelpBubble, the speech-bubble container.

#include "hbctl/enums.h"
#include "hbctl/error.h"
#include "hbctl/hbctl_export.h"
#include "hbctl/propertybag.h"

#include <QImage>
#include <QWidget>

#include <memory>

/// \cond internal
namespace VelmoraHintbox {
template <class Control>
struct PrivateOf;
} // namespace VelmoraHintbox
/// \endcond

/// \brief The speech-bubble container: a rounded body with a pointer, on which other
/// controls are placed.
///
/// The bubble paints its body in #BackColor with an outline in #RectangleColor on a
/// see-through background, with the pointer where #Style says. MakeRoundedForm() cuts the
/// bubble's window to the same outline. A bubble form is a frameless top-level widget with a
/// HelpBubble named "Bubble" at its top left corner; HelpAssistent::AssistUserMessage()
/// shows such a form beside the assistant, turning the pointer towards it.
///
/// Geometry (#Radius, #TriangleHeight, #TriangleWidth, #OffSet, the visible rectangle and
/// the mouse positions of the events) is in twips (1/1440 inch). Colours are 0x00BBGGRR
/// values, or 0x800000nn for the desktop palette's system colour nn (see colours.h).
///
/// At run time the bubble does not follow its size by itself: a host that resizes it calls
/// Refresh(). In a designer (see designmode.h) it repaints as it is resized.
///
/// Each property has its own change signal, raised only when the value really changes (also
/// when ReadProperties() or the painting changes it); PropertyChanged() is raised for every
/// setting, as a designer needs to save the form. A host may delete the bubble from any of
/// its signals.
///
/// In a right-to-left layout direction (the application's, or one set on the form) picture and
/// outline are mirrored: the pointer sits at the other end of its side (a buTopLeft pointer at
/// the top right), and the visible rectangle is that of the mirrored body. The positions of the
/// controls placed on it are the host's to mirror.
///
/// Errors (VelmoraHintbox::Error): 6 (overflow) from setRadius() and setMousePointer() for a
/// value outside -32768 to 32767, from TopVisible(), LeftVisible(), WidthVisible() and
/// HeightVisible() when the value exceeds that range, and from ReadProperties() for such a
/// saved value.
class HBCTL_EXPORT HelpBubble : public QWidget {
    Q_OBJECT
    /// The body's colour (default 0x00C0FFFF, pale yellow). #MaskColor is refused silently.
    /// Saved as "BackColor".
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor NOTIFY BackColorChanged)
    /// The outline's colour (default 0, black). #MaskColor is refused silently. Saved as
    /// "RectangleColor".
    Q_PROPERTY(quint32 RectangleColor READ RectangleColor WRITE setRectangleColor NOTIFY RectangleColorChanged)
    /// The corners' radius in twips, 16-bit (default 130). A value above half the bubble's
    /// height (less one pixel) is replaced by that half; the painting limits it to what the
    /// body's size allows. Saved as "Radius".
    Q_PROPERTY(int Radius READ Radius WRITE setRadius NOTIFY RadiusChanged)
    /// How far the pointer reaches out from the body's edge, in twips (default 100); the
    /// body leaves a band this wide for it. Saved as "TriangleHeight".
    Q_PROPERTY(int TriangleHeight READ TriangleHeight WRITE setTriangleHeight NOTIFY TriangleHeightChanged)
    /// The length of the pointer's base along the body's edge, in twips (default 100). Saved
    /// as "TriangleWidth".
    Q_PROPERTY(int TriangleWidth READ TriangleWidth WRITE setTriangleWidth NOTIFY TriangleWidthChanged)
    /// Where the pointer sits: a VelmoraHintbox::BubbleStyleTyp (default
    /// VelmoraHintbox::buTopLeft). Other values are kept and draw no pointer. Saved as
    /// "Style".
    Q_PROPERTY(VelmoraHintbox::BubbleStyleTyp Style READ Style WRITE setStyle NOTIFY StyleChanged)
    /// The top of the body as last painted, in twips from the bubble's top. A bubble form
    /// places its contents from (#LeftVisible + #Radius, #TopVisible + #Radius).
    Q_PROPERTY(int TopVisible READ TopVisible NOTIFY TopVisibleChanged)
    /// The left of the body as last painted, in twips.
    Q_PROPERTY(int LeftVisible READ LeftVisible NOTIFY LeftVisibleChanged)
    /// The width of the body as last painted, in twips.
    Q_PROPERTY(int WidthVisible READ WidthVisible NOTIFY WidthVisibleChanged)
    /// The height of the body as last painted, in twips.
    Q_PROPERTY(int HeightVisible READ HeightVisible NOTIFY HeightVisibleChanged)
    /// The distance of the pointer's square corner from the end of its side that #Style
    /// names, in twips (default 100). Saved as "OffSet".
    Q_PROPERTY(int OffSet READ OffSet WRITE setOffSet NOTIFY OffSetChanged)
    /// Whether the bubble covers its form: moved to the form's top left corner and given the
    /// form's size (default false). Saved as "AutoSize".
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize NOTIFY AutoSizeChanged)
    /// The pointer shown with #MousePointer VelmoraHintbox::mpCustom (default none). Saved as
    /// "MouseIcon".
    Q_PROPERTY(QImage MouseIcon READ MouseIcon WRITE setMouseIcon NOTIFY MouseIconChanged)
    /// The mouse pointer over the bubble: a VelmoraHintbox::MousePointers value, 16-bit
    /// (default VelmoraHintbox::mpDefault). Saved as "MousePointer".
    Q_PROPERTY(VelmoraHintbox::MousePointers MousePointer READ MousePointer WRITE setMousePointer NOTIFY MousePointerChanged)

public:
    /// RGB(255, 0, 253): pixels of this colour in the painted picture are see-through, so
    /// #BackColor and #RectangleColor refuse it.
    static constexpr quint32 MaskColor = 0x00FD00FF;

    /// A bubble with the default settings, as a child of \a parent.
    explicit HelpBubble(QWidget* parent = nullptr);
    /// Destroys the bubble; the form's window keeps the outline it was cut to.
    ~HelpBubble() override;

    /// The #BackColor property.
    quint32 BackColor() const;
    /// Sets #BackColor and repaints.
    void setBackColor(quint32 value);
    /// The #RectangleColor property.
    quint32 RectangleColor() const;
    /// Sets #RectangleColor and repaints.
    void setRectangleColor(quint32 value);
    /// The #Radius property.
    int Radius() const;
    /// Sets #Radius and repaints.
    /// \throws VelmoraHintbox::Error 6 (overflow) for a value outside -32768 to 32767.
    void setRadius(int value);
    /// The #TriangleHeight property.
    int TriangleHeight() const;
    /// Sets #TriangleHeight and repaints.
    void setTriangleHeight(int value);
    /// The #TriangleWidth property.
    int TriangleWidth() const;
    /// Sets #TriangleWidth and repaints.
    void setTriangleWidth(int value);
    /// The #Style property.
    VelmoraHintbox::BubbleStyleTyp Style() const;
    /// Sets #Style, repaints and raises StyleChange() (also when the style stays the same).
    void setStyle(VelmoraHintbox::BubbleStyleTyp value);
    /// Sets #Style from a number, as setStyle(VelmoraHintbox::BubbleStyleTyp) does.
    void setStyle(int value);
    using QWidget::setStyle;

    /// The #TopVisible property.
    /// \throws VelmoraHintbox::Error 6 (overflow) when the value exceeds 32767.
    int TopVisible() const;
    /// The #LeftVisible property.
    /// \throws VelmoraHintbox::Error 6 (overflow) when the value exceeds 32767.
    int LeftVisible() const;
    /// The #WidthVisible property.
    /// \throws VelmoraHintbox::Error 6 (overflow) when the value exceeds 32767.
    int WidthVisible() const;
    /// The #HeightVisible property.
    /// \throws VelmoraHintbox::Error 6 (overflow) when the value exceeds 32767.
    int HeightVisible() const;

    /// Covers the form (with #AutoSize), repaints at the current size and lets pending
    /// events run.
    Q_INVOKABLE void Refresh();

    /// The #OffSet property.
    int OffSet() const;
    /// Sets #OffSet and repaints.
    void setOffSet(int value);

    /// Cuts the form's window to the bubble's outline, then raises ShowRoundedForm().
    Q_INVOKABLE void MakeRoundedForm();
    /// Gives the form's window its full rectangle back, then raises ShowStandardForm().
    Q_INVOKABLE void MakeStandardForm();

    /// The #AutoSize property.
    bool AutoSize() const;
    /// Sets #AutoSize; true covers the form at once, without repainting.
    void setAutoSize(bool value);

    /// Keeps the window of \a hwnd above all others (\a TopStatus true) or lets it go back
    /// (false), without hiding it. Any widget may be given; nullptr does nothing.
    Q_INVOKABLE void CreateTopForm(QWidget* hwnd, bool TopStatus = true);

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

    /// Shows the library's About box, modal.
    Q_INVOKABLE void ShowAboutBox();

    /// Takes the settings saved in \a bag; a missing key gives the default. MouseIcon goes
    /// through its setter; nothing is repainted or resized.
    /// \throws VelmoraHintbox::Error 6 (overflow) for a saved radius or mouse pointer
    /// outside -32768 to 32767.
    void ReadProperties(const VelmoraHintbox::PropertyBag& bag);
    /// Saves the settings into \a bag; values equal to their defaults are left out.
    void WriteProperties(VelmoraHintbox::PropertyBag& bag) const;

    /// The picture as last painted, #MaskColor where it is see-through.
    QImage Picture() const;

signals:
    /// MakeStandardForm() has given the window its full rectangle back.
    void ShowStandardForm();
    /// MakeRoundedForm() has cut the window to the outline; a bubble form lays out its
    /// contents here.
    void ShowRoundedForm();
    /// A key went up while the bubble had the focus.
    void KeyUp(int KeyCode, int Shift);
    /// A key produced the character \a KeyAscii.
    void KeyPress(int KeyAscii);
    /// A key went down.
    void KeyDown(int KeyCode, int Shift);
    /// The bubble was double-clicked.
    void DblClick();
    /// The main mouse button went down and up on the bubble.
    void Click();
    /// A mouse button went up; \a x and \a y in twips.
    void MouseUp(int Button, int Shift, float x, float y);
    /// A mouse button went down over the bubble.
    void MouseDown(int Button, int Shift, float x, float y);
    /// The mouse moved over the bubble.
    void MouseMove(int Button, int Shift, float x, float y);
    /// setStyle() has repainted the bubble; \a OldStyle and \a NewStyle are
    /// VelmoraHintbox::BubbleStyleTyp values, equal when the style was set again.
    void StyleChange(int OldStyle, int NewStyle);
    /// A setter was called for the property \a name (also with the value it already had),
    /// so a designer saves the form. A refused colour raises nothing.
    void PropertyChanged(const QString& name);
    /// #BackColor changed.
    void BackColorChanged(quint32 BackColor);
    /// #RectangleColor changed.
    void RectangleColorChanged(quint32 RectangleColor);
    /// #Radius changed.
    void RadiusChanged(int Radius);
    /// #TriangleHeight changed.
    void TriangleHeightChanged(int TriangleHeight);
    /// #TriangleWidth changed.
    void TriangleWidthChanged(int TriangleWidth);
    /// #Style changed.
    void StyleChanged(VelmoraHintbox::BubbleStyleTyp Style);
    /// #TopVisible changed (read it; it may exceed its range).
    void TopVisibleChanged();
    /// #LeftVisible changed.
    void LeftVisibleChanged();
    /// #WidthVisible changed.
    void WidthVisibleChanged();
    /// #HeightVisible changed.
    void HeightVisibleChanged();
    /// #OffSet changed.
    void OffSetChanged(int OffSet);
    /// #AutoSize changed.
    void AutoSizeChanged(bool AutoSize);
    /// #MouseIcon changed.
    void MouseIconChanged(const QImage& MouseIcon);
    /// #MousePointer changed.
    void MousePointerChanged(VelmoraHintbox::MousePointers MousePointer);

protected:
    /// Shows the painted picture, see-through outside the bubble.
    void paintEvent(QPaintEvent* event) override;
    /// In a designer, covers the form (with #AutoSize) and repaints; at run time nothing.
    void resizeEvent(QResizeEvent* event) override;
    /// Repaints.
    void showEvent(QShowEvent* event) override;
    /// Mirrors the control when its layout direction changes.
    void changeEvent(QEvent* event) override;
    /// Raises KeyDown() and KeyPress().
    void keyPressEvent(QKeyEvent* event) override;
    /// Raises KeyUp().
    void keyReleaseEvent(QKeyEvent* event) override;
    /// Raises MouseDown().
    void mousePressEvent(QMouseEvent* event) override;
    /// Raises MouseUp(), then Click() for a click.
    void mouseReleaseEvent(QMouseEvent* event) override;
    /// Raises MouseMove().
    void mouseMoveEvent(QMouseEvent* event) override;
    /// Raises DblClick().
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    class Private;
    template <class Control>
    friend struct VelmoraHintbox::PrivateOf;
    const std::unique_ptr<Private> d;
};
