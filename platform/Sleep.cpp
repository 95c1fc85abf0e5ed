#include "platform/Sleep.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {
SleepHook& Hook() {
  static SleepHook hook;
  return hook;
}
}  // namespace

void Sleep(std::uint32_t milliseconds) {
  if (Hook()) {
    Hook()(milliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

SleepHook SetSleepHook(SleepHook hook) {
  SleepHook before = std::move(Hook());
  Hook() = std::move(hook);
  return before;
}

}  // namespace platform
