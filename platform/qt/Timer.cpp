#include "platform/qt/Timer.h"

#include <limits>

namespace platform::qt {

TTimer::TTimer(QObject* parent) : QObject(parent) {
  connect(&timer_, &QTimer::timeout, this, &TTimer::Tick);
  Update();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Update();
}

void TTimer::SetInterval(std::uint32_t milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  Update();
}

void TTimer::Update() {
  timer_.stop();
  if (enabled_ && interval_ != 0 &&
      interval_ <= static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
    timer_.start(static_cast<int>(interval_));
}

}  // namespace platform::qt
