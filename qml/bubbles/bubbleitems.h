// SPDX-License-Identifier: MIT
#pragma once

// The painted parts of a Qt Quick bubble: its body with the tail or pointer, and a button's
// skin made from the widget buttons' template. Each paints when a property changes, never
// per frame.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace hbqml {

class BubbleBody : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The word bubble's look (antialiased, centred tail) or the message bubble's (square
    // pixels, right-angled pointer at one end).
    Q_PROPERTY(bool wordLook MEMBER wordLook_ WRITE setWordLook NOTIFY shapeChanged)
    Q_PROPERTY(bool below MEMBER below_ WRITE setBelow NOTIFY shapeChanged)
    Q_PROPERTY(bool pointerRight MEMBER pointerRight_ WRITE setPointerRight NOTIFY shapeChanged)
    Q_PROPERTY(double tipX MEMBER tipX_ WRITE setTipX NOTIFY shapeChanged)
    Q_PROPERTY(QColor fillColor MEMBER fill_ WRITE setFillColor NOTIFY shapeChanged)
    Q_PROPERTY(QColor lineColor MEMBER line_ WRITE setLineColor NOTIFY shapeChanged)
    // The message look's separator line (y < 0: none), from x1 to x2.
    Q_PROPERTY(double ruleY MEMBER ruleY_ WRITE setRuleY NOTIFY shapeChanged)
    Q_PROPERTY(double ruleX1 MEMBER ruleX1_ WRITE setRuleX1 NOTIFY shapeChanged)
    Q_PROPERTY(double ruleX2 MEMBER ruleX2_ WRITE setRuleX2 NOTIFY shapeChanged)
    Q_PROPERTY(QColor ruleColor MEMBER rule_ WRITE setRuleColor NOTIFY shapeChanged)

public:
    explicit BubbleBody(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;
    // The outline in this item's coordinates, for painting and for the window's mask.
    QPainterPath Outline() const;

    void setWordLook(bool v) { Set(wordLook_, v); }
    void setBelow(bool v) { Set(below_, v); }
    void setPointerRight(bool v) { Set(pointerRight_, v); }
    void setTipX(double v) { Set(tipX_, v); }
    void setFillColor(const QColor& v) { Set(fill_, v); }
    void setLineColor(const QColor& v) { Set(line_, v); }
    void setRuleY(double v) { Set(ruleY_, v); }
    void setRuleX1(double v) { Set(ruleX1_, v); }
    void setRuleX2(double v) { Set(ruleX2_, v); }
    void setRuleColor(const QColor& v) { Set(rule_, v); }

signals:
    void shapeChanged();

private:
    template <class T>
    void Set(T& member, const T& value)
    {
        if (member == value)
            return;
        member = value;
        emit shapeChanged();
        update();
    }

    bool wordLook_ = true;
    bool below_ = false;
    bool pointerRight_ = false;
    double tipX_ = 0;
    QColor fill_{255, 255, 192};
    QColor line_{Qt::black};
    double ruleY_ = -1, ruleX1_ = 0, ruleX2_ = 0;
    QColor rule_{Qt::black};
};

// A bubble button's face: the template's left cap with the ball, its right cap, and its
// middle column stretched between, in the frame of the button's state.
class ButtonSkin : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // 0 highlighted, 1 pressed, 2 normal, 3 disabled: the template's frames.
    Q_PROPERTY(int frame MEMBER frame_ WRITE setFrame NOTIFY skinChanged)
    Q_PROPERTY(QColor backColor MEMBER back_ WRITE setBackColor NOTIFY skinChanged)
    Q_PROPERTY(QColor buttonColor MEMBER button_ WRITE setButtonColor NOTIFY skinChanged)
    // The dotted focus frame around the caption; empty when the button has no focus.
    Q_PROPERTY(QRectF focusRect MEMBER focusRect_ WRITE setFocusRect NOTIFY skinChanged)
    Q_PROPERTY(QColor focusColor MEMBER focusColor_ WRITE setFocusColor NOTIFY skinChanged)
    // Right to left: the ball at the right end.
    Q_PROPERTY(bool mirrored MEMBER mirrored_ WRITE setMirrored NOTIFY skinChanged)

public:
    explicit ButtonSkin(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

    void setFrame(int v);
    void setBackColor(const QColor& v);
    void setButtonColor(const QColor& v);
    void setFocusRect(const QRectF& v);
    void setFocusColor(const QColor& v);
    void setMirrored(bool v);

    // The template with its key colours replaced, in turn, by the skin's colours.
    static QImage Recoloured(const QImage& templ, const QColor& back, const QColor& button);

signals:
    void skinChanged();

private:
    void Rebuild();

    int frame_ = 2;
    QColor back_{255, 255, 192};
    QColor button_{255, 255, 192};
    QRectF focusRect_;
    QColor focusColor_{Qt::black};
    bool mirrored_ = false;
    QImage skin_;
};

} // namespace hbqml
