// A blocking wait on the calling thread. The test sound waits on the GUI
// thread between its notes; tests install a hook that records the waits
// instead of sleeping.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

void Sleep(std::uint32_t milliseconds);

using SleepHook = std::function<void(std::uint32_t milliseconds)>;

// Installs the hook that replaces sleeping; an empty one puts real sleeping
// back. Returns the hook installed before.
SleepHook SetSleepHook(SleepHook hook);

}  // namespace platform
