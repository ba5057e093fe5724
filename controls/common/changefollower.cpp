// SPDX-License-Identifier: MIT
#include "changefollower.h"

#include <QMetaMethod>
#include <QMetaProperty>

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

void ChangeFollower::Begin(QObject* control, const QMetaObject& type)
{
    control_ = control;
    type_ = &type;
    values_.clear();
    for (int i = type.propertyOffset(); i < type.propertyCount(); ++i)
        if (type.property(i).hasNotifySignal())
            values_.emplace_back(i, Read(type.property(i), control));
}

void ChangeFollower::ReportSoon()
{
    if (!control_ || depth_ > 0 || queued_)
        return;
    queued_ = true;
    // Queued to the control: dropped with it when it goes first.
    QMetaObject::invokeMethod(
        control_.data(),
        [self = self_] {
            ChangeFollower* f = *self;
            if (!f)
                return;
            f->queued_ = false;
            if (f->depth_ == 0)
                f->Report();
        },
        Qt::QueuedConnection);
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

void ChangeFollower::Report()
{
    const QPointer<QObject> alive = control_;
    if (!alive)
        return;
    // Taken out first: an operation that a handler starts marks afresh.
    const QByteArrayList marked = std::exchange(marked_, {});
    const QMetaMethod propertyChanged = type_->method(type_->indexOfSignal("PropertyChanged(QString)"));
    const Token self = self_;
    for (const QByteArray& name : marked) {
        if (!*self || !alive || !propertyChanged.isValid())
            return;
        const QString text = QString::fromLatin1(name);
        propertyChanged.invoke(alive.data(), Qt::DirectConnection, Q_ARG(QString, text));
    }
    if (*self && alive)
        CheckAll();
}

bool ChangeFollower::CheckAt(std::size_t slot)
{
    const QPointer<QObject> alive = control_;
    if (!alive)
        return false;
    const QMetaProperty p = type_->property(values_[slot].first);
    // A getter may process events, and a handler may delete the control (and this follower
    // with its state) meanwhile.
    const Token self = self_;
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
    return *self && alive;
}

ChangeReport::ChangeReport(ChangeFollower& follower) : follower_(follower.self_)
{
    ++follower.depth_;
}

ChangeReport::~ChangeReport()
{
    // The follower belongs to the control: gone with it when a handler deleted it.
    ChangeFollower* f = *follower_;
    if (f && --f->depth_ == 0)
        f->Report();
}

} // namespace hbctl
