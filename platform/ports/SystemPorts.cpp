#include <memory>

#include "platform/Ports.h"
#include "platform/ports/InputDevicePorts.h"
#include "platform/ports/RawPorts.h"
#include "platform/ports/SimulatedPorts.h"

namespace platform {
namespace {

std::unique_ptr<PortIO> Probe() {
  if (const int fd = OpenSpeakerDevice(FindSpeakerDevice()); fd >= 0)
    return std::make_unique<InputDevicePorts>(fd);
  if (auto raw = OpenRawPorts()) return raw;
  // Nothing reaches the speaker: the program runs on, silently.
  return std::make_unique<SimulatedPorts>(0x00, false);
}

// Probed once and kept to the very end, so that speaker calls from other
// objects' destructors still find it.
PortIO& ProbedPorts() {
  static PortIO& ports = *Probe().release();
  return ports;
}

PortIO* installed = nullptr;

}  // namespace

PortIO& SystemPorts() { return installed != nullptr ? *installed : ProbedPorts(); }

PortIO* SetSystemPorts(PortIO* ports) {
  PortIO* before = installed;
  installed = ports;
  return before;
}

const char* PortBackendName() { return SystemPorts().Name(); }

}  // namespace platform
