// The speaker's corner of PC hardware as far as software can observe it:
// channel 2 of the 8254 interval timer (control word, low/high byte toggle,
// count) and the two speaker bits of port 0x61. It tells which tone the speaker
// plays, not where in a period the counter is.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr std::uint16_t kPitChannel2Port = 0x42;
inline constexpr std::uint16_t kPitCommandPort = 0x43;
inline constexpr std::uint16_t kSpeakerControlPort = 0x61;

// The 8254's input clock as the kernel counts it (PIT_TICK_RATE).
inline constexpr std::uint32_t kPitClockHz = 1193182;

class Pit8254Speaker {
 public:
  explicit Pit8254Speaker(std::uint8_t status = 0x00) : status_(status) {}

  void Out(std::uint16_t port, std::uint8_t value);
  // Port 0x61 gives back what was last written; the timer's ports read as an
  // empty bus (0xFF), since a running count cannot be modelled.
  std::uint8_t In(std::uint16_t port) const;

  // The pitch the speaker sounds, 0 when it is silent.
  std::uint32_t ToneHz() const;

 private:
  void LoadByte(std::uint8_t value);

  std::uint8_t status_;
  std::uint8_t control_ = 0;  // the last control word for channel 2
  bool programmed_ = false;   // a control word arrived since start
  bool lowNext_ = true;       // the next byte of a two-byte count is the low one
  std::uint8_t low_ = 0;
  std::uint16_t count_ = 0;
  bool loaded_ = false;  // a whole count arrived since the control word
};

}  // namespace platform
