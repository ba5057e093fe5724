// SPDX-License-Identifier: MIT
#pragma once

// Per-property change signals: the follower keeps the value last raised of each of the
// control's own properties that has a NOTIFY signal, and raises that signal when a check
// finds the value changed. A property therefore needs nothing but its NOTIFY signal. Two ways
// to tell it what to check:
// - Follow(): the control's setters raise PropertyChanged(name) themselves, and each one
//   checks its property at once.
// - A ChangeReport per public operation: the operation marks what it changed, and when the
//   outermost one ends the follower raises PropertyChanged(name) for every mark (so a designer
//   saves the form, also for a value set again), then checks every property. A setter called
//   inside another operation (reading saved settings) reports with the outer one.
// A getter may run host code and any handler may delete the control: the follower rechecks
// the control and itself after every read and every signal, and drops what is left to tell.

#include <QByteArrayList>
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
    // a check already posted or raised, or an operation still on the stack, then finds no
    // follower.
    ~ChangeFollower() { *self_ = nullptr; }
    ChangeFollower(const ChangeFollower&) = delete;
    ChangeFollower& operator=(const ChangeFollower&) = delete;

    // Takes the values as they are now (the end of the constructor). `Control` is the
    // control's class: QWidget's properties and those of a host's subclass are left alone.
    template <class Control>
    void Start(Control* control)
    {
        Begin(control, Control::staticMetaObject);
    }

    // Start(), and each PropertyChanged(name) the control raises checks that property.
    template <class Control>
    void Follow(Control* control)
    {
        Start(control);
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

    // Marks a property changed for the designer; told when the outermost operation ends.
    void Mark(const char* name) { marked_.append(QByteArray(name)); }
    // Reports from the event loop, for changes made while handling an event (painting), where
    // a handler must not delete the control under the toolkit's feet. An operation under way
    // reports them anyway when it ends.
    void ReportSoon();

    // A control going away tells no more changes.
    void Stop() { control_ = nullptr; }

    // Raises the change signal of the property `name` when its value changed. False when a
    // handler deleted the control.
    bool Check(const QString& name);
    void CheckEach(const QStringList& names);
    // The same for every followed property, in declaration order.
    void CheckAll();

private:
    friend class ChangeReport;
    using Token = std::shared_ptr<ChangeFollower*>;

    void Begin(QObject* control, const QMetaObject& type);
    // The marks, then every property.
    void Report();
    // False when a handler deleted the control.
    bool CheckAt(std::size_t slot);

    const Token self_ = std::make_shared<ChangeFollower*>(this);
    QPointer<QObject> control_;
    const QMetaObject* type_ = nullptr;
    std::vector<std::pair<int, QVariant>> values_; // property index, value last raised
    QByteArrayList marked_;
    int depth_ = 0; // operations under way
    bool queued_ = false;
};

// One per public operation, on the stack; reports when the outermost one ends (also when it
// ends with an exception), unless the control is gone by then.
class ChangeReport {
public:
    explicit ChangeReport(ChangeFollower& follower);
    ~ChangeReport();
    ChangeReport(const ChangeReport&) = delete;
    ChangeReport& operator=(const ChangeReport&) = delete;

private:
    const ChangeFollower::Token follower_;
};

} // namespace hbctl
