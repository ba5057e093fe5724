// SPDX-License-Identifier: MIT
#include "changefollower.h"

#include <QMetaMethod>
#include <QMetaProperty>

namespace hbctl {

namespace {

QVariant Read(const QMetaProperty& p, const QObject* control)
{
    // A getter that raises counts as no value.
    try {
        return p.read(control);
    } catch (...) {
        return {};
    }
}

} // namespace

void ChangeFollower::Start(QObject* control, const QMetaObject& type)
{
    control_ = control;
    type_ = &type;
    values_.clear();
    for (int i = type.propertyOffset(); i < type.propertyCount(); ++i)
        if (type.property(i).hasNotifySignal())
            values_.emplace_back(i, Read(type.property(i), control));
}

bool ChangeFollower::Check(const QString& name)
{
    if (!control_)
        return false;
    const int index = type_->indexOfProperty(name.toLatin1().constData());
    for (std::size_t slot = 0; slot < values_.size(); ++slot)
        if (values_[slot].first == index)
            return CheckAt(slot);
    return true;
}

void ChangeFollower::CheckEach(const QStringList& names)
{
    for (const QString& name : names)
        if (!Check(name))
            return;
}

void ChangeFollower::CheckAll()
{
    // By slot: a handler may change (and report) other properties meanwhile.
    for (std::size_t slot = 0; slot < values_.size(); ++slot)
        if (!CheckAt(slot))
            return;
}

bool ChangeFollower::CheckAt(std::size_t slot)
{
    const QPointer<QObject> alive = control_;
    if (!alive)
        return false;
    const QMetaProperty p = type_->property(values_[slot].first);
    // A getter may process events, and a handler may delete the control (and this follower
    // with its state) meanwhile.
    const std::shared_ptr<ChangeFollower*> self = self_;
    QVariant now = Read(p, alive.data());
    if (!*self || !alive)
        return false;
    if (now == values_[slot].second)
        return true;
    values_[slot].second = now;
    const QMetaMethod signal = p.notifySignal();
    if (signal.parameterCount() == 0)
        signal.invoke(alive.data(), Qt::DirectConnection);
    else if (now.isValid())
        // The signal carries the new value, of the property's own type.
        signal.invoke(alive.data(), Qt::DirectConnection, QGenericArgument(p.typeName(), now.constData()));
    return !alive.isNull();
}

} // namespace hbctl
