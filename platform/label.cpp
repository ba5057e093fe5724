// SPDX-License-Identifier: MIT
#include "label.h"

#include "accessible.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

namespace platform {

Label::Label(QWidget* parent) : Control(parent) {}

QStringList Label::Lines() const
{
    // The alternation tries CR LF and LF CR before the single characters, so "a\r\nb" splits into
    // two lines and not three with an empty middle.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n\r|\r|\n"));
    // An empty caption still yields one empty line, so autosizing gives it one line of height.
    return caption_.split(breaks);
}

QString Label::Displayed(const QString& line) const
{
    return mnemonic_ ? a11y::WithoutAmpersands(line) : line;
}

QString Label::Text() const
{
    QStringList lines = Lines();
    for (QString& line : lines)
        line = Displayed(line);
    // Every line break is rewritten as LF, whichever break the caption used.
    return lines.join(QLatin1Char('\n'));
}

void Label::setCaption(const QString& caption)
{
    // The comparison runs before the assignment, because afterwards the two values would always be
    // equal.
    const bool changed = caption != caption_;
    caption_ = caption;
    // Sizing and repainting happen even when the caption is unchanged, but the accessibility name
    // notice goes out only on a real change.
    ApplyAutoSize();
    update();
    if (changed)
        a11y::NameChanged(this);
}

void Label::setAutoSize(bool on)
{
    autoSize_ = on;
    ApplyAutoSize();
}

void Label::setWordWrap(bool on)
{
    wordWrap_ = on;
    ApplyAutoSize();
    update();
}

void Label::setBackStyle(BackStyle style)
{
    backStyle_ = style;
    update();
}

void Label::setBackColor(Colour c)
{
    back_ = c;
    update();
}

void Label::setForeColor(Colour c)
{
    fore_ = c;
    update();
}

void Label::setAlignment(Alignment a)
{
    align_ = a;
    update();
}

void Label::setUseMnemonic(bool on)
{
    mnemonic_ = on;
    ApplyAutoSize();
    update();
}

void Label::setLabelFont(const QFont& font)
{
    setFont(font);
}

void Label::changeEvent(QEvent* event)
{
    Control::changeEvent(event);
    // A new font changes every measurement, so an autosized label is measured again.
    if (event->type() == QEvent::FontChange)
        ApplyAutoSize();
}

void Label::ApplyAutoSize()
{
    // Without AutoSize the label keeps whatever size it was given.
    if (!autoSize_)
        return;
    const QFontMetrics fm(font());
    const QStringList lines = Lines();
    if (wordWrap_) {
        // Keeps the width, grows or shrinks downwards to the wrapped text.
        int h = 0;
        for (const QString& l : lines)
            h += fm.boundingRect(QRect(0, 0, std::max(1, width()), 1 << 20), Qt::TextWordWrap, Displayed(l)).height();
        // The height never drops below one line, even when the measured text has no height.
        resize(width(), std::max(h, fm.height()));
        return;
    }
    int w = 0;
    for (const QString& l : lines)
        w = std::max(w, fm.horizontalAdvance(Displayed(l)));
    // The width is the widest line and the height is one line height per line: three lines at 15
    // px give 45 px.
    resize(w, fm.height() * static_cast<int>(lines.size()));
}

void Label::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A Transparent back style skips the fill, so the parent shows through behind the text.
    if (backStyle_ == BackStyle::Opaque)
        p.fillRect(rect(), ToQColor(back_));
    p.setPen(ToQColor(fore_));
    p.setFont(font());
    // The text's own direction (its first strong character): a right-to-left text keeps its
    // punctuation on the correct side and starts at the leading edge of a left alignment.
    p.setLayoutDirection(caption_.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    const QFontMetrics fm(font());
    // Right is the right edge whatever the text's direction; Left is the text's leading edge.
    Qt::Alignment h = align_ == Alignment::Right    ? Qt::AlignRight | Qt::AlignAbsolute
                      : align_ == Alignment::Center ? Qt::AlignHCenter
                                                    : Qt::AlignLeft;
    int y = 0;
    for (const QString& line : Lines()) {
        const QString text = Displayed(line);
        if (wordWrap_) {
            const QRect r = fm.boundingRect(QRect(0, y, width(), 1 << 20), Qt::TextWordWrap | h, text);
            p.drawText(QRect(0, y, width(), r.height()), Qt::TextWordWrap | h | Qt::AlignTop, text);
            y += r.height();
        } else {
            // Unwrapped lines stack at a fixed line height, and TextDontClip lets a line wider
            // than the label draw past its row rectangle.
            p.drawText(QRect(0, y, width(), fm.height()), h | Qt::AlignTop | Qt::TextDontClip, text);
            y += fm.height();
        }
    }
}

} // namespace platform
