// SPDX-License-Identifier: MIT
#pragma once

// The words a character says, as they come: a bubble of the message bubbles' look with no
// buttons, which never takes the focus and never waits. Its tail points at the character.
// A right-to-left text (or application) is kept to the right, with the tail near it.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QPainterPath>
#include <QWidget>

namespace hbctl {

class WordBubble : public QWidget {
    Q_OBJECT

public:
    WordBubble();

    void setLook(const QColor& back, const QColor& line, const QFont& font, const QColor& text);
    // The text shown so far; a very long one shows its end only, so the bubble stays small.
    void setText(const QString& text);
    QString Text() const { return shown_; }
    // Places the bubble above the body (screen pixels), or below it when there is no room.
    void PointAt(const QRect& body);

    // Characters shown at most: the end of a longer text, after an ellipsis.
    static constexpr int kMaxShown = 280;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Relayout();
    QPainterPath Outline() const;

    QColor back_, line_, textColour_;
    QFont font_;
    QString shown_;
    QRect textRect_;
    QRect body_;
    bool below_ = false; // the bubble under the body, its tail up
    bool mirrored_ = false; // right to left: the text on the right, the tail near it
    int tailX_ = 0;
};

} // namespace hbctl
