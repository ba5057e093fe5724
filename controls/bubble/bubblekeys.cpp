// SPDX-License-Identifier: MIT
#include "bubblekeys.h"

#include "accessible.h"
#include "helpbutton.h"
#include "helpbutton_p.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QKeyEvent>

namespace hbctl {

namespace {

const char kEscapeName[] = "hbEscapeKey";

QString Bare(QString caption)
{
    caption.remove(QLatin1Char('|'));
    caption.remove(QLatin1Char('&'));
    caption = caption.trimmed();
    while (caption.endsWith(QLatin1Char('.')) || caption.endsWith(QChar(0x2026)))
        caption.chop(1);
    return caption.trimmed();
}

// The captions that say "leave without an answer": the English ones and those the
// application's Qt translation gives the standard buttons of that role.
QStringList CancelCaptions()
{
    // The built-in message's own "Cancel", as the library's translation gives it.
    QStringList captions{QStringLiteral("Cancel"), QStringLiteral("Close"), QStringLiteral("Abort"),
                         QCoreApplication::translate("HelpAssistent", "Cancel")};
    const QDialogButtonBox::StandardButton which[] = {QDialogButtonBox::Cancel, QDialogButtonBox::Close,
                                                      QDialogButtonBox::Abort};
    QDialogButtonBox box;
    for (const auto b : which)
        if (QPushButton* p = box.addButton(b))
            captions << Bare(p->text());
    captions.removeDuplicates();
    return captions;
}

// What Tab reaches first in a window.
QWidget* FirstInTabOrder(QWidget* window)
{
    QWidget* w = window->nextInFocusChain();
    for (int guard = 0; w && w != window && guard < 10000; ++guard, w = w->nextInFocusChain())
        if (w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window))
            return w;
    return nullptr;
}

} // namespace

void TakeFocus(QWidget* form)
{
    if (!form || !form->isVisible())
        return;
    QWidget* window = form->window();
    window->raise();
    window->activateWindow();
    // The window may have no focus widget yet (a host's bubble): its first control takes it,
    // so that typing goes to the bubble and not to the host.
    if (!window->focusWidget() || window->focusWidget() == window) {
        QWidget* first = a11y::DefaultButton(window);
        if (!first)
            first = FirstInTabOrder(window);
        if (first)
            first->setFocus(Qt::ActiveWindowFocusReason);
    }
}

namespace {

// Escape that reaches the bubble's window as a key press: no shortcut of the host's took it
// (shortcuts come first, so the host's own Escape wins) and no control of the bubble used it.
class EscapeKey : public QObject {
public:
    explicit EscapeKey(QWidget* window) : QObject(window), window_(window)
    {
        setObjectName(QLatin1String(kEscapeName));
        window->installEventFilter(this);
        for (HelpButton* b : window->findChildren<HelpButton*>())
            b->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched != window_) {
            // An arrow on a button moves the focus on; the button still reports the key.
            const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right;
            if (arrow && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
                if (auto* from = qobject_cast<HelpButton*>(watched))
                    if (HelpButton* to = ArrowNeighbour(from, key->key()))
                        to->setFocus(key->key() == Qt::Key_Left ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return false;
        }
        if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        HelpButton* button = EscapeButton(window_);
        if (!button)
            return false;
        hbctl::DataOf(button)->Flash();
        return true;
    }

private:
    QWidget* window_;
};

} // namespace

void InstallEscape(QWidget* form)
{
    if (!form)
        return;
    QWidget* window = form->window();
    if (window->findChild<EscapeKey*>(QLatin1String(kEscapeName), Qt::FindDirectChildrenOnly))
        return;
    new EscapeKey(window);
}

HelpButton* ArrowNeighbour(const HelpButton* from, int key)
{
    if (!from || (key != Qt::Key_Left && key != Qt::Key_Right))
        return nullptr;
    const QWidget* window = from->window();
    const QRect at(from->mapTo(window, QPoint()), from->size());
    HelpButton* best = nullptr;
    int bestDistance = 0;
    for (HelpButton* b : window->findChildren<HelpButton*>()) {
        if (b == from || !b->isVisibleTo(window) || !b->isEnabled() || b->window() != window)
            continue;
        const QRect r(b->mapTo(window, QPoint()), b->size());
        if (r.top() > at.bottom() || r.bottom() < at.top())
            continue; // another row
        const int distance = key == Qt::Key_Left ? at.center().x() - r.center().x() : r.center().x() - at.center().x();
        if (distance > 0 && (!best || distance < bestDistance)) {
            best = b;
            bestDistance = distance;
        }
    }
    return best;
}

HelpButton* EscapeButton(const QWidget* form)
{
    if (!form)
        return nullptr;
    QList<HelpButton*> shown;
    for (HelpButton* b : form->findChildren<HelpButton*>())
        if (b->isVisibleTo(form) && b->isEnabled() && b->window() == form->window())
            shown << b;
    const QStringList cancel = CancelCaptions();
    HelpButton* found = nullptr;
    for (HelpButton* b : shown) {
        if (!cancel.contains(Bare(b->Caption()), Qt::CaseInsensitive))
            continue;
        if (found)
            return nullptr; // two of them: Escape cannot tell which is meant
        found = b;
    }
    if (found)
        return found;
    return shown.size() == 1 ? shown.first() : nullptr;
}

QPointer<QWidget> FocusOf(QWidget* hostForm)
{
    if (!hostForm)
        return nullptr;
    QWidget* focus = hostForm->window()->focusWidget();
    return focus ? focus : QApplication::focusWidget();
}

void GiveFocusBack(QWidget* hostForm, const QPointer<QWidget>& focus)
{
    if (!hostForm || !hostForm->isVisible())
        return;
    QWidget* window = hostForm->window();
    window->activateWindow();
    if (focus && focus->window() == window && focus->isEnabled() && focus->isVisible())
        focus->setFocus(Qt::ActiveWindowFocusReason);
    else if (QWidget* first = window->focusWidget() ? nullptr : FirstInTabOrder(window))
        first->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace hbctl
