// Byte-wide I/O ports 0x42, 0x43 and 0x61: channel 2 of the interval timer and
// the speaker gate. The backend is chosen once, at first use: the kernel's
// PC-speaker input device, raw ports where the process already holds the right,
// or a simulated 8254 that plays nothing.
#pragma once

#include <cstdint>

namespace platform {

class PortIO {
 public:
  virtual ~PortIO() = default;
  virtual void Out(std::uint16_t port, std::uint8_t value) = 0;
  virtual std::uint8_t In(std::uint16_t port) = 0;
  // How the ports reach the speaker: "input device", "raw ports" or
  // "simulated" (anything that does not reach it is a simulation).
  virtual const char* Name() const { return "simulated"; }
};

// The process-wide ports.
PortIO& SystemPorts();

// Installs the process-wide ports (not owned); nullptr goes back to the probed
// backend. Returns the one installed before (nullptr for the probed one).
PortIO* SetSystemPorts(PortIO* ports);

// Name() of the ports in use, for status and about texts.
const char* PortBackendName();

}  // namespace platform
