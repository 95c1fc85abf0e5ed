// Ports with nothing behind them but a model of the timer and the speaker gate:
// the backend when the speaker cannot be reached, and the tests' recording
// double (ScopedSimulatedPorts installs one for its lifetime).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Ports.h"
#include "platform/ports/Pit8254.h"
#include "platform/ScopedInstall.h"

namespace platform {

class SimulatedPorts : public PortIO {
 public:
  // status: what port 0x61 holds at start (its upper bits belong to other
  // hardware and must come back unchanged). Without recording the log stays
  // empty, so that a long run does not grow it without end.
  explicit SimulatedPorts(std::uint8_t status = 0x00, bool recording = true)
      : model_(status), recording_(recording) {}

  void Out(std::uint16_t port, std::uint8_t value) override;
  std::uint8_t In(std::uint16_t port) override;
  const char* Name() const override { return "simulated"; }

  // The pitch the speaker would sound now, 0 when silent.
  std::uint32_t ToneHz() const { return model_.ToneHz(); }

  // Every byte in order: "out 0x61 0x03", "in 0x61 -> 0x00".
  std::vector<std::string> log;

 private:
  Pit8254Speaker model_;
  bool recording_;
};

using ScopedSimulatedPorts = ScopedInstall<SimulatedPorts, PortIO, &SetSystemPorts>;

}  // namespace platform
