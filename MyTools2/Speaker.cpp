#include "MyTools2/MyTools2.h"

namespace {

// The interval timer counts at 1193181 Hz (a 14.31818 MHz crystal divided by 12).
constexpr std::uint32_t kTimerClockHz = 1193181;
// Below 19 Hz the divisor no longer fits the counter's 16 bits (1193181 div 18 = 66287).
constexpr std::uint16_t kLowestFrequency = 19;

constexpr std::uint16_t kSpeakerControlPort = 0x61;
constexpr std::uint16_t kTimerCommandPort = 0x43;
constexpr std::uint16_t kTimerChannel2Port = 0x42;

// Bit 0 opens channel 2's gate, bit 1 connects its output to the speaker; the
// other bits of port 0x61 belong to other hardware and are written back as read.
constexpr std::uint8_t kSpeakerGateBits = 0x03;
// Channel 2, low byte then high byte, mode 3 (square wave), binary counting.
constexpr std::uint8_t kChannel2SquareWave = 0xB6;

}  // namespace

void SpeakerOn(std::uint16_t frequency) {
  if (frequency < kLowestFrequency) return;
  const std::uint32_t divisor = kTimerClockHz / frequency;
  const std::uint8_t status = PortRead(kSpeakerControlPort);
  // With either bit set the channel is taken to be programmed already: only its
  // count is replaced, so the pitch changes without a gap.
  if ((status & kSpeakerGateBits) == 0) {
    PortWrite(kSpeakerControlPort, status | kSpeakerGateBits);
    PortWrite(kTimerCommandPort, kChannel2SquareWave);
  }
  PortWrite(kTimerChannel2Port, static_cast<std::int32_t>(divisor & 0xFF));
  PortWrite(kTimerChannel2Port, static_cast<std::int32_t>((divisor >> 8) & 0xFF));
}

void SpeakerOff() {
  // The channel's mode and count stay as they are; only the gate closes.
  PortWrite(kSpeakerControlPort, PortRead(kSpeakerControlPort) & ~kSpeakerGateBits & 0xFF);
}
