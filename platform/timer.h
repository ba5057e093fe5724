// SPDX-License-Identifier: MIT
#pragma once

// A timer as the forms use it: an interval in milliseconds (0 = no ticks), an enabled
// flag and a free text tag that travels with it.

#include <QObject>
#include <QString>
#include <QTimer>

namespace platform {

class Timer : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Interval READ Interval WRITE setInterval)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabled)
    Q_PROPERTY(QString Tag READ Tag WRITE setTag)

public:
    explicit Timer(QObject* parent = nullptr);

    int Interval() const { return interval_; }
    // Setting the interval restarts the count; 0 stops the ticks, negative values count as 0.
    void setInterval(int ms);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);
    const QString& Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

    // True while ticks are due: enabled with an interval above 0.
    bool IsRunning() const { return timer_.isActive(); }

signals:
    // One tick. A tick is not raised again while its handlers still run.
    void Tick();

private:
    void Apply();
    void Fire();

    QTimer timer_;
    int interval_ = 0;
    bool enabled_ = true;
    bool inTick_ = false;
    QString tag_;
};

} // namespace platform
