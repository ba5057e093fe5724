// SPDX-License-Identifier: MIT
#pragma once

// Per-property change signals for a control whose setters report each change by name with
// PropertyChanged(name): the follower hears that signal, reads the property and raises its
// NOTIFY signal when the value differs from the one last raised. A property therefore needs
// nothing but its NOTIFY signal; settings read without a setter (saved settings) are checked
// with CheckAll(). A handler may delete the control: nothing is touched after that.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

namespace hbctl {

class ChangeFollower {
public:
    ChangeFollower() = default;
    // The control's state, and this follower in it, goes before the control's QObject part:
    // a check already posted or raised then finds no follower.
    ~ChangeFollower() { *self_ = nullptr; }
    ChangeFollower(const ChangeFollower&) = delete;
    ChangeFollower& operator=(const ChangeFollower&) = delete;

    // Takes the values as they are now (the end of the constructor) and follows the control's
    // PropertyChanged. `Control` is the control's class: QWidget's properties and those of a
    // host's subclass are left alone.
    template <class Control>
    void Follow(Control* control)
    {
        Start(control, Control::staticMetaObject);
        QObject::connect(control, &Control::PropertyChanged, control, [self = self_](const QString& name) {
            if (*self)
                (*self)->Check(name);
        });
    }

    // Checks the properties `names` from the event loop after the control raised one of
    // `events`: the member that raised it finishes undisturbed, and a check still queued
    // when the control goes is dropped with it.
    template <class Control, class... Signals>
    void CheckOn(Control* control, const QStringList& names, Signals... events)
    {
        (QObject::connect(control, events, control, [self = self_, names] {
            if (*self)
                (*self)->CheckEach(names);
        }, Qt::QueuedConnection), ...);
    }

    // Checks every property when it goes out of scope, unless the control is gone by then:
    // for members that change state without a signal of their own.
    class CheckOnExit {
    public:
        explicit CheckOnExit(ChangeFollower& follower) : follower_(follower), alive_(follower.control_) {}
        ~CheckOnExit()
        {
            if (alive_)
                follower_.CheckAll();
        }
        CheckOnExit(const CheckOnExit&) = delete;
        CheckOnExit& operator=(const CheckOnExit&) = delete;

    private:
        ChangeFollower& follower_;
        QPointer<QObject> alive_;
    };

    // A control going away tells no more changes.
    void Stop() { control_ = nullptr; }

    // Raises the change signal of the property `name` when its value changed. False when a
    // handler deleted the control.
    bool Check(const QString& name);
    void CheckEach(const QStringList& names);
    // The same for every followed property, in declaration order.
    void CheckAll();

private:
    void Start(QObject* control, const QMetaObject& type);
    // False when a handler deleted the control.
    bool CheckAt(std::size_t slot);

    const std::shared_ptr<ChangeFollower*> self_ = std::make_shared<ChangeFollower*>(this);
    QPointer<QObject> control_;
    const QMetaObject* type_ = nullptr;
    std::vector<std::pair<int, QVariant>> values_; // property index, value last raised
};

} // namespace hbctl
