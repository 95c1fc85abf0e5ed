// The speaker through the kernel's PC-speaker input device: the port bytes
// drive a model of the timer and the gate, and every change of the tone the
// model would sound becomes an EV_SND/SND_TONE event on the device.
#pragma once

#include <cstdint>
#include <iostream>
#include <string>

#include "platform/Ports.h"
#include "platform/ports/Pit8254.h"

namespace platform {

// The kernel's driver sounds only below this pitch (and above 20 Hz).
inline constexpr std::uint32_t kKernelToneLimitHz = 32767;

class InputDevicePorts final : public PortIO {
 public:
  // Takes over fd: the event device, or any descriptor open for writing (a
  // pipe or a file in tests). The warning about pitches the driver cannot
  // play goes to warnings, once.
  explicit InputDevicePorts(int fd, std::ostream& warnings = std::cerr) : fd_(fd), warnings_(warnings) {}
  ~InputDevicePorts() override;
  InputDevicePorts(const InputDevicePorts&) = delete;
  InputDevicePorts& operator=(const InputDevicePorts&) = delete;

  void Out(std::uint16_t port, std::uint8_t value) override;
  std::uint8_t In(std::uint16_t port) override { return model_.In(port); }
  const char* Name() const override { return "input device"; }

 private:
  void SendTone(std::uint32_t hz);

  int fd_;
  std::ostream& warnings_;
  Pit8254Speaker model_;
  // What the kernel was last told; -1 until then (a tone of an earlier process
  // may still sound), and again after a failed write.
  std::int64_t sent_ = -1;
  bool warned_ = false;
};

// The PC-speaker event device under inputDir: by-path/*-pcspkr-event-spkr, else
// the event device named "PC Speaker"; empty when there is none.
std::string FindSpeakerDevice(const std::string& inputDir = "/dev/input");

// Opens path for writing when it is a character device under /dev/input/;
// -1 otherwise (missing, elsewhere, no permission, not a device).
int OpenSpeakerDevice(const std::string& path);

}  // namespace platform
