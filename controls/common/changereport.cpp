// SPDX-License-Identifier: MIT
#include "changereport.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>

namespace hbctl {

namespace {

QVariant Read(const QMetaProperty& p, const QObject* control)
{
    // A getter that raises (a value beyond its range) counts as no value.
    try {
        return p.read(control);
    } catch (...) {
        return {};
    }
}

} // namespace

void ChangeState::Start(QObject* control, const QMetaObject& type)
{
    control_ = control;
    type_ = &type;
    reported_.clear();
    for (int i = type.propertyOffset(); i < type.propertyCount(); ++i)
        if (type.property(i).hasNotifySignal())
            reported_.emplace_back(i, Read(type.property(i), control));
}

void ChangeState::ReportSoon()
{
    if (!control_ || depth_ > 0 || queued_)
        return;
    queued_ = true;
    // Queued to the control: dropped with it when it goes first.
    QMetaObject::invokeMethod(
        control_,
        [this] {
            queued_ = false;
            if (depth_ == 0)
                Report();
        },
        Qt::QueuedConnection);
}

void ChangeState::Report()
{
    if (!control_)
        return;
    QPointer<QObject> alive(control_);
    const QMetaObject& type = *type_;
    // Taken out first: an operation that a handler starts marks afresh.
    const QByteArrayList marked = std::exchange(marked_, {});
    const QMetaMethod propertyChanged = type.method(type.indexOfSignal("PropertyChanged(QString)"));
    for (const QByteArray& name : marked) {
        if (!alive || !propertyChanged.isValid())
            return;
        const QString text = QString::fromLatin1(name);
        propertyChanged.invoke(alive.data(), Qt::DirectConnection, Q_ARG(QString, text));
    }
    // By index, and each value read just before its signal: a handler may change (and report)
    // other properties meanwhile, and may delete the control.
    for (std::size_t i = 0; alive && i < reported_.size(); ++i) {
        const QMetaProperty p = type.property(reported_[i].first);
        QVariant now = Read(p, alive.data());
        if (now == reported_[i].second)
            continue;
        reported_[i].second = now;
        const QMetaMethod signal = p.notifySignal();
        if (signal.parameterCount() == 0)
            signal.invoke(alive.data(), Qt::DirectConnection);
        else if (now.isValid())
            // The signal carries the new value, of the property's own type.
            signal.invoke(alive.data(), Qt::DirectConnection, QGenericArgument(p.typeName(), now.constData()));
    }
}

ChangeReport::ChangeReport(QObject* control, ChangeState& state) : control_(control), state_(state)
{
    ++state_.depth_;
}

ChangeReport::~ChangeReport()
{
    // The state belongs to the control: gone with it when a handler deleted it.
    if (!control_)
        return;
    if (--state_.depth_ == 0)
        state_.Report();
}

} // namespace hbctl
