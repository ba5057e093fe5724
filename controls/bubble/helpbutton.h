// SPDX-License-Identifier: MIT
#pragma once

// The bubble button: a capsule 22 pixels high with a glossy ball at its left end and its
// caption beside it, drawn from a template in the button's own colours, in four states
// (normal, highlighted, pressed, disabled). A "|" in the caption marks the access key.
// In a right-to-left layout direction the button is mirrored: the ball at its right end,
// the caption's alignment from the right.
//
// Errors (VelmoraHintbox::Error, hbctl/error.h): 6 (Overflow) from setMousePointer for a
// value outside -32768..32767, and from ReadProperties for such a stored value.

#include "hbctl/enums.h"
#include "hbctl/error.h"
#include "hbctl/hbctl_export.h"
#include "hbctl/propertybag.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include <memory>

class HBCTL_EXPORT HelpButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(int Aligment READ Aligment WRITE setAligment)
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(quint32 ButtonColor READ ButtonColor WRITE setButtonColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE setBorderColor)
    Q_PROPERTY(quint32 HightLightColor1 READ HightLightColor1 WRITE setHightLightColor1)
    Q_PROPERTY(quint32 HightLightColor2 READ HightLightColor2 WRITE setHightLightColor2)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE setMousePointer)
    Q_PROPERTY(QImage MouseIcon READ MouseIcon WRITE setMouseIcon)
    Q_PROPERTY(QFont Font READ Font WRITE setFont)
    Q_PROPERTY(quint32 FontColor READ FontColor WRITE setFontColor)
    Q_PROPERTY(quint32 FontGrayColor READ FontGrayColor WRITE setFontGrayColor)
    Q_PROPERTY(bool Enable READ Enable WRITE setEnable)
    Q_PROPERTY(bool AutoRefresh READ AutoRefresh WRITE setAutoRefresh)
    Q_PROPERTY(quint32 FocusColor READ FocusColor WRITE setFocusColor)

public:
    explicit HelpButton(QWidget* parent = nullptr);
    ~HelpButton() override;

    // A caption with more than one "|" is refused and the old one stays.
    QString Caption() const;
    void setCaption(const QString& value);
    // A VelmoraHintbox::AligmentTyp.
    int Aligment() const;
    void setAligment(int value);
    quint32 BackColor() const;
    void setBackColor(quint32 value);

    // Paints the current state; Zwang shows the highlighted (or pressed) look without the
    // mouse over the button. The skin is not rebuilt.
    Q_INVOKABLE void Refresh(bool Zwang = false);

    quint32 ButtonColor() const;
    void setButtonColor(quint32 value);
    quint32 BorderColor() const;
    void setBorderColor(quint32 value);
    quint32 HightLightColor1() const;
    void setHightLightColor1(quint32 value);
    quint32 HightLightColor2() const;
    void setHightLightColor2(quint32 value);
    int MousePointer() const;
    void setMousePointer(int value);
    QImage MouseIcon() const;
    void setMouseIcon(const QImage& value);
    QFont Font() const;
    void setFont(const QFont& value);
    quint32 FontColor() const;
    void setFontColor(quint32 value);
    quint32 FontGrayColor() const;
    void setFontGrayColor(quint32 value);
    bool Enable() const;
    void setEnable(bool value);
    // Whether setters rebuild the skin and repaint at once.
    bool AutoRefresh() const;
    void setAutoRefresh(bool value);
    quint32 FocusColor() const;
    void setFocusColor(quint32 value);

    // Opens a web, mail or file link with the desktop.
    Q_INVOKABLE void GotoLink(const QString& Link);
    // The library's About box, modal.
    Q_INVOKABLE void ShowAboutBox();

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
    void PropertyChanged(const QString& name);

protected:
    bool event(QEvent* event) override;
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
