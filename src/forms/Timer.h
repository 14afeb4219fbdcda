#pragma once

#include <QObject>
#include <QTimer>

// The timer control: fires Elapsed every Interval milliseconds while Enabled.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(int intervalMs, QObject* parent = nullptr) : QObject(parent)
    {
        timer_.setInterval(intervalMs);
        connect(&timer_, &QTimer::timeout, this, &Timer::Elapsed);
    }
    int Interval() const { return timer_.interval(); }
    void SetInterval(int ms) { timer_.setInterval(ms); }
    bool Enabled() const { return timer_.isActive(); }
    void SetEnabled(bool on) { on ? timer_.start() : timer_.stop(); }

signals:
    void Elapsed();

private:
    QTimer timer_;
};
