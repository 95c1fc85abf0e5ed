#include "MyTools2/MyTools2.h"
#include "platform/Ports.h"

void PortWrite(std::uint16_t port, std::int32_t value) {
  platform::SystemPorts().Out(port, static_cast<std::uint8_t>(value & 0xFF));
}

std::uint8_t PortRead(std::uint16_t port) { return platform::SystemPorts().In(port); }
