// SPDX-License-Identifier: MIT
#pragma once

// A character's bubble in a Qt Quick program: a frameless, translucent window of its own
// with the widget bubbles' shape, colours and button look, drawn by Qt Quick. It speaks
// (fills in as the words come), thinks, or asks (buttons, answered with the mouse or the
// keyboard). No widgets.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class QQuickWindow;

namespace hbqml {

class BubbleWindow : public QObject {
    Q_OBJECT

public:
    enum class Kind { Speak, Think, Message };

    explicit BubbleWindow(QObject* parent = nullptr);
    ~BubbleWindow() override;

    // Colours and font of the bubble; the widget bubbles' defaults until set.
    void setLook(const QColor& back, const QColor& line, const QColor& text, const QFont& font);

    // Shows the bubble, replacing what it showed. `buttons` (captions, left to right in a
    // left-to-right layout) only for a message; `defaultButton` counts from 1; `icon` is
    // "", "information", "question", "exclamation" or "critical". A message takes the
    // keyboard focus; a speak or think bubble never does.
    void show(Kind kind, const QString& text, const QStringList& buttons = {},
              int defaultButton = 1, const QString& icon = {});
    // A speak bubble shows the first `count` characters of its text (the words said so far).
    void setShownLength(int count);
    // The character's body on the screen (device-independent pixels): the tail points at it
    // and the bubble does not cover it.
    void pointAt(const QRect& body);
    // Hides the bubble without an answer.
    void close();
    bool isShown() const;

    // The window, for grabbing and key events in tests; null before the first show.
    QQuickWindow* window() const;

signals:
    // A message was answered with button `button` (from 1); the bubble has closed. The
    // handler may delete this object.
    void answered(int button);
    // The bubble closed, answered or not.
    void closed();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace hbqml
