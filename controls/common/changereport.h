// SPDX-License-Identifier: MIT
#pragma once

// What a public control's operations changed, told to the host when the outermost operation
// ends: first PropertyChanged(name) for every property an operation marked (so a designer
// saves the form, also for a value set again), then the change signal of each property whose
// value differs from the value last reported. A setter called inside another operation
// (reading saved settings) reports with the outer one. Telling the host last means a handler
// may delete the control: nothing touches it afterwards, and what is left to tell is dropped.

#include <QByteArrayList>
#include <QPointer>
#include <QVariant>

#include <vector>

class QObject;
struct QMetaObject;

namespace hbctl {

// Kept by the control's private object.
class ChangeState {
public:
    // Takes the values of `type`'s own properties that have a change signal as they are now
    // (at the end of the constructor); `type` is the control's class, so QWidget's properties
    // and those of a host's subclass are left alone.
    void Start(QObject* control, const QMetaObject& type);
    // Marks a property changed for the designer.
    void Mark(const char* name) { marked_.append(QByteArray(name)); }
    // Reports from the event loop, for changes made while handling an event (painting), where
    // a handler must not delete the control under the toolkit's feet. An operation under way
    // reports them anyway when it ends.
    void ReportSoon();

private:
    friend class ChangeReport;
    void Report();

    QObject* control_ = nullptr;
    const QMetaObject* type_ = nullptr;
    int depth_ = 0;
    bool queued_ = false;
    QByteArrayList marked_;
    std::vector<std::pair<int, QVariant>> reported_; // property index, value last reported
};

// One per public operation, on the stack; reports when the outermost one ends (also when it
// ends with an exception).
class ChangeReport {
public:
    ChangeReport(QObject* control, ChangeState& state);
    ~ChangeReport();
    ChangeReport(const ChangeReport&) = delete;
    ChangeReport& operator=(const ChangeReport&) = delete;

private:
    QPointer<QObject> control_;
    ChangeState& state_;
};

} // namespace hbctl
