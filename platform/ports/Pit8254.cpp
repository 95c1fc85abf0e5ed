#include "platform/ports/Pit8254.h"

namespace platform {
namespace {

// Bit 0 of port 0x61 gates channel 2, bit 1 connects its output to the speaker.
constexpr std::uint8_t kSpeakerGateBits = 0x03;
constexpr std::uint8_t kSelectChannel2 = 0x80;  // bits 7-6 of a control word
constexpr std::uint8_t kAccessBits = 0x30;      // 00 latch, 01 low, 10 high, 11 low then high
constexpr std::uint8_t kPeriodicMode = 0x04;    // modes 2, 3 (and their aliases 6, 7)
constexpr std::uint8_t kBcdCounting = 0x01;

std::uint32_t FromBcd(std::uint16_t count) {
  return (count >> 12 & 0xF) * 1000 + (count >> 8 & 0xF) * 100 + (count >> 4 & 0xF) * 10 + (count & 0xF);
}

}  // namespace

void Pit8254Speaker::Out(std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case kSpeakerControlPort:
      status_ = value;
      break;
    case kPitCommandPort:
      // Other channels, the read-back command and counter latches leave
      // channel 2's mode and count alone.
      if ((value & 0xC0) != kSelectChannel2 || (value & kAccessBits) == 0) break;
      // A new control word stops the output until a whole count arrives.
      control_ = value;
      programmed_ = true;
      lowNext_ = true;
      loaded_ = false;
      break;
    case kPitChannel2Port:
      LoadByte(value);
      break;
    default:
      break;
  }
}

void Pit8254Speaker::LoadByte(std::uint8_t value) {
  // Before any control word, take the low-then-high loading the firmware sets up.
  const unsigned access = programmed_ ? (control_ & kAccessBits) >> 4 : 3;
  if (access == 1) {
    count_ = value;
  } else if (access == 2) {
    count_ = static_cast<std::uint16_t>(value << 8);
  } else if (lowNext_) {
    // The running count carries on until its high byte arrives too.
    low_ = value;
    lowNext_ = false;
    return;
  } else {
    count_ = static_cast<std::uint16_t>(low_ | value << 8);
    lowNext_ = true;
  }
  loaded_ = true;
}

std::uint8_t Pit8254Speaker::In(std::uint16_t port) const {
  return port == kSpeakerControlPort ? status_ : 0xFF;
}

std::uint32_t Pit8254Speaker::ToneHz() const {
  // Only the periodic modes make a tone; the one-shot modes make a click at most.
  if ((status_ & kSpeakerGateBits) != kSpeakerGateBits || !programmed_ || !loaded_ ||
      (control_ & kPeriodicMode) == 0)
    return 0;
  const bool bcd = (control_ & kBcdCounting) != 0;
  std::uint32_t divisor = bcd ? FromBcd(count_) : count_;
  if (divisor == 0) divisor = bcd ? 10000 : 65536;  // a zero count is the largest one
  return kPitClockHz / divisor;
}

}  // namespace platform
