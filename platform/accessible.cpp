// SPDX-License-Identifier: MIT
#include "accessible.h"

#include "commandbutton.h"
#include "form.h"
#include "image.h"
#include "label.h"
#include "picturebox.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeySequence>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <mutex>

namespace platform::a11y {

namespace {

std::mutex& MakersLock()
{
    static std::mutex lock;
    return lock;
}

QList<Maker>& Makers()
{
    static QList<Maker> makers;
    return makers;
}

// What every toolkit control adds to Qt's widget interface: a control moved out of its
// container's area (the assistant window's focus sink) is not on the screen, and tools
// that read what is showing pass it over.
class ControlInterface : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const QWidget* w = widget();
        if (const QWidget* parent = w->parentWidget(); parent && !w->isWindow() && !parent->rect().intersects(w->geometry()))
            s.offscreen = true;
        return s;
    }
};

// Whether a modal window other than the widget's own (or one it belongs to) is up, so that
// a click could not reach it.
bool BlockedByModal(const QWidget* w)
{
    const QWidget* modal = QApplication::activeModalWidget();
    for (const QWidget* win = w->window(); win && modal; win = win->parentWidget() ? win->parentWidget()->window() : nullptr)
        if (win == modal)
            return false;
    return modal != nullptr;
}

// The command button as Qt's push button: named by its caption, or by its tooltip when it
// shows only a picture, pressed through its action as by the Space key.
class ButtonInterface : public ControlInterface {
public:
    explicit ButtonInterface(CommandButton* b) : ControlInterface(b, QAccessible::Button) {}

    CommandButton* button() const { return static_cast<CommandButton*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            QString name = button()->accessibleName();
            if (name.isEmpty())
                name = PlainLines(WithoutAmpersands(button()->Caption()));
            return name.isEmpty() ? button()->toolTip() : name;
        }
        case QAccessible::Description:
            // A tooltip that already names the button is not read twice.
            if (button()->accessibleDescription().isEmpty() && text(QAccessible::Name) == button()->toolTip())
                return QString();
            return ControlInterface::text(t);
        default: return ControlInterface::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = ControlInterface::state();
        s.pressed = button()->IsPressed();
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names = ControlInterface::actionNames();
        if (button()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& name) override
    {
        if (name != pressAction()) {
            ControlInterface::doAction(name);
            return;
        }
        // After the tool's request has been answered: the click may close the window and
        // wait for its transitions, and the tool must not hang on its reply meanwhile.
        QPointer<CommandButton> target(button());
        QMetaObject::invokeMethod(
            target.data(),
            [target] {
                if (target && target->isEnabled() && target->isVisible() && !BlockedByModal(target))
                    target->Press();
            },
            Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == pressAction())
            return {QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText)};
        return ControlInterface::keyBindingsForAction(name);
    }
};

// The label as Qt's static text, named by the text it shows.
class LabelInterface : public ControlInterface {
public:
    explicit LabelInterface(Label* l) : ControlInterface(l, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? static_cast<Label*>(widget())->Text() : name;
        }
        return ControlInterface::text(t);
    }
};

// The name of the nearest container that has one: the control a picture belongs to.
QString OwnerName(const QWidget* w)
{
    for (QWidget* owner = w->parentWidget(); owner; owner = owner->parentWidget()) {
        if (QAccessibleInterface* i = QAccessible::queryAccessibleInterface(owner)) {
            const QString name = i->text(QAccessible::Name);
            if (!name.isEmpty())
                return name;
        }
        if (owner->isWindow())
            break;
    }
    return QString();
}

bool HoldsControls(const QWidget* w)
{
    const QList<QWidget*> children = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return std::any_of(children.begin(), children.end(), [](const QWidget* c) { return !c->isWindow(); });
}

// A picture box or image control as Qt's picture (a label showing a pixmap), named by its
// tooltip or by the control it belongs to. A picture box that holds other controls (the
// contents of a bubble) is a panel around them instead.
class PictureInterface : public ControlInterface, public QAccessibleImageInterface {
public:
    explicit PictureInterface(Control* c) : ControlInterface(c, QAccessible::Graphic) {}

    QAccessible::Role role() const override
    {
        return qobject_cast<PictureBox*>(widget()) && HoldsControls(widget()) ? QAccessible::Pane : QAccessible::Graphic;
    }

    QString text(QAccessible::Text t) const override
    {
        if (role() != QAccessible::Graphic)
            return ControlInterface::text(t);
        const QWidget* w = widget();
        switch (t) {
        case QAccessible::Name:
            if (!w->accessibleName().isEmpty())
                return w->accessibleName();
            return w->toolTip().isEmpty() ? OwnerName(w) : w->toolTip();
        case QAccessible::Description:
            if (w->accessibleDescription().isEmpty() && w->accessibleName().isEmpty())
                return QString(); // the tooltip names it
            return ControlInterface::text(t);
        default: return ControlInterface::text(t);
        }
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ImageInterface && role() == QAccessible::Graphic)
            return static_cast<QAccessibleImageInterface*>(this);
        return ControlInterface::interface_cast(t);
    }

    QString imageDescription() const override
    {
        const QString description = text(QAccessible::Description);
        return description.isEmpty() ? text(QAccessible::Name) : description;
    }
    QSize imageSize() const override { return widget()->size(); }
    QPoint imagePosition() const override { return widget()->mapToGlobal(QPoint(0, 0)); }
};

// A form as Qt's top-level windows: a window named by its title, or a dialog when it has a
// dialog's border or is shown modally.
class FormInterface : public QAccessibleWidget {
public:
    explicit FormInterface(Form* f) : QAccessibleWidget(f, QAccessible::Window) {}

    Form* form() const { return static_cast<Form*>(widget()); }

    QAccessible::Role role() const override
    {
        if (!form()->isWindow())
            return QAccessible::Pane; // a form placed inside another widget
        const bool dialog = form()->borderStyle() == Form::BorderStyle::FixedDialog || form()->isModal();
        return dialog ? QAccessible::Dialog : QAccessible::Window;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.modal = form()->isModal();
        return s;
    }
};

QAccessibleInterface* Factory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    QList<Maker> makers;
    {
        std::lock_guard<std::mutex> hold(MakersLock());
        makers = Makers();
    }
    for (Maker make : makers)
        if (QAccessibleInterface* i = make(object))
            return i;
    if (auto* b = qobject_cast<CommandButton*>(object))
        return new ButtonInterface(b);
    if (auto* l = qobject_cast<Label*>(object))
        return new LabelInterface(l);
    if (qobject_cast<PictureBox*>(object) || qobject_cast<Image*>(object))
        return new PictureInterface(static_cast<Control*>(object));
    if (auto* f = qobject_cast<Form*>(object))
        return new FormInterface(f);
    if (auto* c = qobject_cast<Control*>(object))
        return new ControlInterface(c, QAccessible::Client);
    return nullptr;
}

} // namespace

void Install(Maker maker)
{
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(Factory); });
    if (!maker)
        return;
    std::lock_guard<std::mutex> hold(MakersLock());
    if (!Makers().contains(maker))
        Makers().append(maker);
}

void NameChanged(QObject* object)
{
    // Not only when a tool listens now: the interfaces read everything afresh, so the one
    // made here never goes stale, and a test's update handler sees the event too.
    if (!object)
        return;
    QAccessibleEvent event(object, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void StateChanged(QObject* object, QAccessible::State changed)
{
    if (!object)
        return;
    QAccessibleStateChangeEvent event(object, changed);
    QAccessible::updateAccessibility(&event);
}

QString PlainLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString WithoutAmpersands(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&')) {
            out += caption.at(i);
        } else if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&')) {
            out += QLatin1Char('&');
            ++i;
        }
    }
    return out;
}

} // namespace platform::a11y
