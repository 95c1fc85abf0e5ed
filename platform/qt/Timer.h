// TTimer: a timer with the toolkit semantics the program relies on. It ticks
// only while it is enabled with an interval of 1 ms or more (an interval of 0
// never ticks, where a Qt timer would fire on every pass of the event loop).
// Setting the state or the interval it already has changes nothing, so the
// count in progress goes on; a different interval starts the count over.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>

namespace platform::qt {

class TTimer : public QObject {
  Q_OBJECT

 public:
  explicit TTimer(QObject* parent = nullptr);

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Milliseconds; values above INT32_MAX are kept but never tick.
  std::uint32_t Interval() const { return interval_; }
  void SetInterval(std::uint32_t milliseconds);

  // Whether ticks arrive, as the two properties allow.
  bool Running() const { return timer_.isActive(); }

  // One tick, as the event loop would deliver it.
  void Tick() { emit Timer(); }

 signals:
  void Timer();

 private:
  void Update();

  QTimer timer_;
  bool enabled_ = true;
  std::uint32_t interval_ = 1000;
};

}  // namespace platform::qt
