// SPDX-License-Identifier: MIT
#pragma once

// The link label: a small glossy icon (ball, triangle down or triangle up) at the top left
// and a caption of one or more lines beside it. The icon lights up while the mouse is over
// the label and brightens while it is pressed. In a right-to-left layout direction the
// label is mirrored: the icon at the top right, each line of the caption ending beside it.
//
// Errors (VelmoraHintbox::Error, hbctl/error.h): 326 from setStyle and Style for a style
// outside 0..2 (no such icon); 6 (Overflow) from setMousePointer for a value outside
// -32768..32767, and from ReadProperties for such a stored value.

#include "hbctl/enums.h"
#include "hbctl/error.h"
#include "hbctl/hbctl_export.h"
#include "hbctl/propertybag.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include <memory>

class HBCTL_EXPORT HelpLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Style READ Style WRITE setStyle)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(QImage MouseIcon READ MouseIcon WRITE setMouseIcon)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QFont Font READ Font WRITE setFont)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE setFontColor)
    Q_PROPERTY(quint32 FocusColor READ FocusColor WRITE setFocusColor)

public:
    explicit HelpLabel(QWidget* parent = nullptr);
    ~HelpLabel() override;

    // Paints the icon again; with Cleaning the label is cleared and the caption drawn too.
    // Zwang has no effect.
    Q_INVOKABLE void Refresh(bool Zwang = false, bool Cleaning = false);

    // A VelmoraHintbox::LabelStyleTyp. A value outside 0..2 is stored and then raises
    // VelmoraHintbox::Error 326 (no such icon); the old icons stay.
    int Style() const;
    void setStyle(int value);
    using QWidget::setStyle;
    quint32 BackColor() const;
    void setBackColor(quint32 value);
    QImage MouseIcon() const;
    void setMouseIcon(const QImage& value);
    int MousePointer() const;
    void setMousePointer(int value);
    // Lines are separated by carriage returns.
    QString Caption() const;
    void setCaption(const QString& value);
    QFont Font() const;
    void setFont(const QFont& value);
    quint32 FontColor() const;
    void setFontColor(quint32 value);
    quint32 FocusColor() const;
    void setFocusColor(quint32 value);

    // Opens a web, mail or file link with the desktop.
    Q_INVOKABLE void GotoLink(const QString& Link);
    // The library's About box, modal.
    Q_INVOKABLE void ShowAboutBox();

    // Reading a style outside 0..2 raises VelmoraHintbox::Error 326 like the setter.
    void ReadProperties(const VelmoraHintbox::PropertyBag& bag);
    void WriteProperties(VelmoraHintbox::PropertyBag& bag) const;

signals:
    void Click();
    void KeyDown(int KeyCode, int Shift);
    void KeyPress(int KeyAscii);
    void KeyUp(int KeyCode, int Shift);
    void MouseDown(int Button, int Shift, float x, float y);
    void MouseMove(int Button, int Shift, float x, float y);
    void MouseUp(int Button, int Shift, float x, float y);
    void MouseOut();
    void MouseOver();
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
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

public:
    // The state, in a hidden class of the library's own (see the *_p.h beside this header).
    class Private;

private:
    const std::unique_ptr<Private> d;
};
