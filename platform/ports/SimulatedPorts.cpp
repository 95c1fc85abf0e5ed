#include "platform/ports/SimulatedPorts.h"

#include <cstdio>

namespace platform {
namespace {

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02x", value);
  return text;
}

}  // namespace

void SimulatedPorts::Out(std::uint16_t port, std::uint8_t value) {
  if (recording_) log.push_back("out " + Hex(port) + " " + Hex(value));
  model_.Out(port, value);
}

std::uint8_t SimulatedPorts::In(std::uint16_t port) {
  const std::uint8_t value = model_.In(port);
  if (recording_) log.push_back("in " + Hex(port) + " -> " + Hex(value));
  return value;
}

}  // namespace platform
