// SPDX-License-Identifier: MIT
#pragma once

// The speech-bubble container: a rounded body with a pointer, painted in its back and
// rectangle colours on a see-through background, that can also cut the window of its form
// to the same outline. Other controls are placed on it. Geometry is in twips.
//
// In a right-to-left layout direction (the application's, or one set on the form) picture
// and outline are mirrored: the pointer sits at the other end of its side (a buTopLeft
// pointer at the top right), and the visible rectangle is that of the mirrored body. The
// positions of the controls placed on it are the host's to mirror.
//
// Errors (VelmoraHintbox::Error, hbctl/error.h): 6 (Overflow) from setRadius and
// setMousePointer for values outside -32768..32767, from TopVisible, LeftVisible,
// WidthVisible and HeightVisible when a value exceeds that range, and from ReadProperties
// for such a stored value.

#include "hbctl/enums.h"
#include "hbctl/error.h"
#include "hbctl/hbctl_export.h"
#include "hbctl/propertybag.h"

#include <QImage>
#include <QWidget>

#include <memory>

class HBCTL_EXPORT HelpBubble : public QWidget {
    Q_OBJECT
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(quint32 RectangleColor READ RectangleColor WRITE setRectangleColor)
    Q_PROPERTY(int Radius READ Radius WRITE setRadius)
    Q_PROPERTY(int TriangleHeight READ TriangleHeight WRITE setTriangleHeight)
    Q_PROPERTY(int TriangleWidth READ TriangleWidth WRITE setTriangleWidth)
    Q_PROPERTY(int Style READ Style WRITE setStyle)
    Q_PROPERTY(int TopVisible READ TopVisible)
    Q_PROPERTY(int LeftVisible READ LeftVisible)
    Q_PROPERTY(int WidthVisible READ WidthVisible)
    Q_PROPERTY(int HeightVisible READ HeightVisible)
    Q_PROPERTY(int OffSet READ OffSet WRITE setOffSet)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize)
    Q_PROPERTY(QImage MouseIcon READ MouseIcon WRITE setMouseIcon)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)

public:
    // Pixels of this colour in the painted picture are see-through; the colours refuse it.
    static constexpr quint32 MaskColor = 0x00FD00FF;

    explicit HelpBubble(QWidget* parent = nullptr);
    ~HelpBubble() override;

    quint32 BackColor() const;
    void setBackColor(quint32 value);
    quint32 RectangleColor() const;
    void setRectangleColor(quint32 value);
    // 16-bit: values outside -32768..32767 raise VelmoraHintbox::Error 6 (Overflow).
    int Radius() const;
    void setRadius(int value);
    int TriangleHeight() const;
    void setTriangleHeight(int value);
    int TriangleWidth() const;
    void setTriangleWidth(int value);
    // A VelmoraHintbox::BubbleStyleTyp; other values are kept and draw no pointer.
    int Style() const;
    void setStyle(int value);
    using QWidget::setStyle;

    // The body's rectangle of the last painting; a value above 32767 raises
    // VelmoraHintbox::Error 6 (Overflow).
    int TopVisible() const;
    int LeftVisible() const;
    int WidthVisible() const;
    int HeightVisible() const;

    // Covers the form (with AutoSize) and repaints.
    Q_INVOKABLE void Refresh();

    int OffSet() const;
    void setOffSet(int value);

    // Cuts the form's window to the bubble's outline, then raises ShowRoundedForm.
    Q_INVOKABLE void MakeRoundedForm();
    // Gives the form's window its full rectangle back, then raises ShowStandardForm.
    Q_INVOKABLE void MakeStandardForm();

    bool AutoSize() const;
    void setAutoSize(bool value);

    // Keeps any window above all others (TopStatus true) or lets it go back (false),
    // without hiding it.
    Q_INVOKABLE void CreateTopForm(QWidget* hwnd, bool TopStatus = true);

    QImage MouseIcon() const;
    void setMouseIcon(const QImage& value);
    int MousePointer() const;
    void setMousePointer(int value);

    // The library's About box, modal.
    Q_INVOKABLE void ShowAboutBox();

    void ReadProperties(const VelmoraHintbox::PropertyBag& bag);
    void WriteProperties(VelmoraHintbox::PropertyBag& bag) const;

    // The picture as last painted (mask colour where see-through).
    QImage Picture() const;

signals:
    void ShowStandardForm();
    void ShowRoundedForm();
    void KeyUp(int KeyCode, int Shift);
    void KeyPress(int KeyAscii);
    void KeyDown(int KeyCode, int Shift);
    void DblClick();
    void Click();
    void MouseUp(int Button, int Shift, float x, float y);
    void MouseDown(int Button, int Shift, float x, float y);
    void MouseMove(int Button, int Shift, float x, float y);
    void StyleChange(int OldStyle, int NewStyle);
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

public:
    // The state, in a hidden class of the library's own (see the *_p.h beside this header).
    class Private;

private:
    const std::unique_ptr<Private> d;
};
