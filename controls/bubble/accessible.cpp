// SPDX-License-Identifier: MIT
#include "accessible.h"

#include "frmbubble.h"
#include "helpbubble.h"
#include "helpbutton.h"
#include "helpbutton_p.h"
#include "helplabel.h"
#include "helplabel_p.h"

#include "platform/accessible.h"
#include "platform/label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace hbctl::a11y {

namespace {

using platform::a11y::PlainLines;

QString WithoutMarker(const QString& caption)
{
    QString text = caption;
    // Every '|' is removed, not only the first.
    text.remove(QLatin1Char('|'));
    return text;
}

QChar AccessKeyOf(const QString& caption)
{
    const qsizetype marker = caption.indexOf(QLatin1Char('|'));
    const QString text = WithoutMarker(caption);
    // The first '|' in the caption has no other '|' before it, so its index is the access key's
    // index in the stripped text. For example, "|Yes" gives 'Y', while "Ok|" gives marker 2 with
    // text size 2, so it has no key.
    return marker >= 0 && marker < text.size() ? text.at(marker) : QChar();
}

// The press runs after the tool's request has been answered: the click may unload the
// bubble and wait for transitions, and the tool must not hang on its reply meanwhile.
template <class Control>
void PressLater(Control* control)
{
    QPointer<Control> target(control);
    QMetaObject::invokeMethod(
        control,
        [target] {
            // The target is checked again when the queued call runs; a deleted, disabled or hidden
            // control is not flashed.
            if (target && target->isEnabled() && target->isVisible())
                hbctl::DataOf(target.data())->Flash();
        },
        Qt::QueuedConnection);
}

// The controls draw their parts from hidden helper widgets; tools see none of them.
class Leaf : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    // With no child interfaces, assistive tools see each control as a single leaf.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

class ButtonInterface : public Leaf {
public:
    explicit ButtonInterface(HelpButton* b) : Leaf(b, QAccessible::Button) {}

    HelpButton* button() const { return static_cast<HelpButton*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: return WithoutMarker(button()->Caption());
        case QAccessible::Accelerator: {
            const QChar key = AccessKeyOf(button()->Caption());
            // A caption with no marker, or a marker before a space, has no accelerator.
            if (key.isNull() || key.isSpace())
                return QString();
            // The accelerator is Alt plus the upper-case key, in the platform's own notation.
            return QKeySequence(static_cast<int>(Qt::ALT) | key.toUpper().unicode()).toString(QKeySequence::NativeText);
        }
        default: return Leaf::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = Leaf::state();
        // The focus chain is walked again on every state query, so the flag follows the buttons
        // that are currently enabled and visible.
        s.defaultButton = DefaultButton(button()->window()) == button();
        s.pressed = hbctl::DataOf(button())->pressed;
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names = Leaf::actionNames();
        // The press action is offered only while the button is enabled.
        if (button()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction())
            PressLater(button());
        else
            Leaf::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name != pressAction())
            return Leaf::keyBindingsForAction(name);
        // Space is always listed; the Alt accelerator follows when the caption has one.
        QStringList keys{QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText)};
        const QString accelerator = text(QAccessible::Accelerator);
        if (!accelerator.isEmpty())
            keys << accelerator;
        return keys;
    }
};

class LinkInterface : public Leaf {
public:
    explicit LinkInterface(HelpLabel* l) : Leaf(l, QAccessible::Link) {}

    HelpLabel* label() const { return static_cast<HelpLabel*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return PlainLines(label()->Caption());
        return Leaf::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = Leaf::state();
        // A link label always reports itself as linked.
        s.linked = true;
        s.pressed = hbctl::DataOf(label())->pressed;
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names = Leaf::actionNames();
        if (label()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction())
            PressLater(label());
        else
            Leaf::doAction(name);
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == pressAction())
            return {QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText)};
        return Leaf::keyBindingsForAction(name);
    }
};

// A bubble speaks: its name is what it says.
class BubbleInterface : public QAccessibleWidget {
public:
    explicit BubbleInterface(HelpBubble* b) : QAccessibleWidget(b, QAccessible::Dialog) {}

    QString text(QAccessible::Text t) const override
    {
        // The bubble's accessible name is all of its visible text, in reading order.
        if (t == QAccessible::Name)
            return BubbleText(widget());
        return QAccessibleWidget::text(t);
    }
};

// The built-in message: an alert with the message as its name, as a message box is.
class MessageInterface : public QAccessibleWidget {
public:
    explicit MessageInterface(frmBubble* f) : QAccessibleWidget(f, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text t) const override
    {
        // Name and description are both the text of the message's inner bubble.
        if (t == QAccessible::Name || t == QAccessible::Description)
            return BubbleText(static_cast<frmBubble*>(widget())->Bubble());
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* Make(QObject* object)
{
    // The casts are tried in this order, and any other object gets nullptr.
    if (auto* b = qobject_cast<HelpButton*>(object))
        return new ButtonInterface(b);
    if (auto* l = qobject_cast<HelpLabel*>(object))
        return new LinkInterface(l);
    if (auto* b = qobject_cast<HelpBubble*>(object))
        return new BubbleInterface(b);
    if (auto* f = qobject_cast<frmBubble*>(object))
        return new MessageInterface(f);
    return nullptr;
}

} // namespace

void Install() { platform::a11y::Install(Make); }

void NameChanged(QObject* control) { platform::a11y::NameChanged(control); }

void Announce(QWidget* bubbleForm)
{
    // A null form is ignored.
    if (!bubbleForm)
        return;
    QAccessibleEvent event(bubbleForm, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

QString BubbleText(const QWidget* bubble)
{
    if (!bubble)
        return QString();
    struct Piece {
        // The position in bubble coordinates, used only for sorting.
        QPoint at;
        QString text;
    };
    QList<Piece> pieces;
    for (QWidget* w : bubble->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(bubble))
            continue;
        QString text;
        if (auto* label = qobject_cast<platform::Label*>(w))
            text = label->Caption();
        else if (auto* qlabel = qobject_cast<QLabel*>(w))
            text = qlabel->text();
        // PlainLines and trimming turn captions into plain text; labels that end up empty are
        // dropped.
        text = PlainLines(text).trimmed();
        if (!text.isEmpty())
            pieces.append({w->mapTo(bubble, QPoint(0, 0)), text});
    }
    // Reading order: top to bottom, then left to right.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        // Example: a label at y 10, x 50 comes before one at y 20, x 0. Because the sort is
        // stable, labels at the same point keep findChildren order.
        return a.at.y() != b.at.y() ? a.at.y() < b.at.y() : a.at.x() < b.at.x();
    });
    QStringList texts;
    for (const Piece& p : pieces)
        texts << p.text;
    // Pieces are joined by line breaks, unlike the single spaces in AssistantSpeech::BubbleText.
    return texts.join(QLatin1Char('\n'));
}

QWidget* DefaultButton(const QWidget* window)
{
    if (!window)
        return nullptr;
    // The tab chain is a ring; walk it once from the window.
    QWidget* w = window->nextInFocusChain();
    // The walk stops when it gets back to the window, reaches null, or after 10000 steps,
    // whichever comes first.
    for (int guard = 0; w && w != window && guard < 10000; ++guard, w = w->nextInFocusChain()) {
        // Widgets of other windows in the chain are skipped.
        if (w->window() != window)
            continue;
        // Only an enabled, visible bubble button that takes Tab focus qualifies, and the first one
        // found wins.
        if (auto* b = qobject_cast<HelpButton*>(w); b && b->isEnabled() && b->isVisibleTo(window) &&
                                                    (b->focusPolicy() & Qt::TabFocus))
            return b;
    }
    return nullptr;
}

} // namespace hbctl::a11y
