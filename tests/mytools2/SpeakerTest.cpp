// The speaker functions byte for byte: every port read and write, in order,
// as the recording port layer saw them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "MyTools2/MyTools2.h"
#include "platform/ports/SimulatedPorts.h"

namespace {

constexpr int kOff = -1;  // a call of SpeakerOff instead of SpeakerOn(frequency)

struct SpeakerCase {
  const char* name;
  std::uint8_t status;  // port 0x61 before the first call
  std::vector<int> calls;
  std::vector<std::string> bytes;
};

const SpeakerCase kSpeakerCases[] = {
    {"BelowLowestTouchesNoPort", 0x00, {18}, {}},
    {"ZeroTouchesNoPort", 0x00, {0}, {}},
    {"BelowLowestKeepsTheSoundingPitch", 0x03, {18}, {}},
    {"LowestFromSilenceOpensGateThenModeThenCount", 0x00, {19},
     {"in 0x61 -> 0x00", "out 0x61 0x03", "out 0x43 0xb6", "out 0x42 0x4f", "out 0x42 0xf5"}},
    {"GateKeepsTheUpperBits", 0xfc, {19},
     {"in 0x61 -> 0xfc", "out 0x61 0xff", "out 0x43 0xb6", "out 0x42 0x4f", "out 0x42 0xf5"}},
    {"Divisor2281For523", 0x00, {523},
     {"in 0x61 -> 0x00", "out 0x61 0x03", "out 0x43 0xb6", "out 0x42 0xe9", "out 0x42 0x08"}},
    {"Divisor21For56000", 0x00, {56000},
     {"in 0x61 -> 0x00", "out 0x61 0x03", "out 0x43 0xb6", "out 0x42 0x15", "out 0x42 0x00"}},
    {"Divisor18For65535", 0x00, {65535},
     {"in 0x61 -> 0x00", "out 0x61 0x03", "out 0x43 0xb6", "out 0x42 0x12", "out 0x42 0x00"}},
    {"SoundingOnlyReplacesTheCount", 0x03, {523}, {"in 0x61 -> 0x03", "out 0x42 0xe9", "out 0x42 0x08"}},
    {"GateBitAloneOnlyReplacesTheCount", 0x01, {523}, {"in 0x61 -> 0x01", "out 0x42 0xe9", "out 0x42 0x08"}},
    {"SpeakerBitAloneOnlyReplacesTheCount", 0x02, {523}, {"in 0x61 -> 0x02", "out 0x42 0xe9", "out 0x42 0x08"}},
    {"PitchChangeWithoutGap", 0x00, {19, 523},
     {"in 0x61 -> 0x00", "out 0x61 0x03", "out 0x43 0xb6", "out 0x42 0x4f", "out 0x42 0xf5",
      "in 0x61 -> 0x03", "out 0x42 0xe9", "out 0x42 0x08"}},
    {"OffClearsOnlyTheSpeakerBits", 0xb3, {kOff}, {"in 0x61 -> 0xb3", "out 0x61 0xb0"}},
    {"OffWhenOffWritesBackWhatItRead", 0xf0, {kOff}, {"in 0x61 -> 0xf0", "out 0x61 0xf0"}},
    {"OnAfterOffProgramsTheChannelAgain", 0x00, {523, kOff, 19},
     {"in 0x61 -> 0x00", "out 0x61 0x03", "out 0x43 0xb6", "out 0x42 0xe9", "out 0x42 0x08",
      "in 0x61 -> 0x03", "out 0x61 0x00",
      "in 0x61 -> 0x00", "out 0x61 0x03", "out 0x43 0xb6", "out 0x42 0x4f", "out 0x42 0xf5"}},
};

class SpeakerBytes : public testing::TestWithParam<SpeakerCase> {};

TEST_P(SpeakerBytes, ReadsAndWritesExactly) {
  const SpeakerCase& c = GetParam();
  platform::ScopedSimulatedPorts ports(c.status);
  for (int call : c.calls) {
    if (call == kOff)
      SpeakerOff();
    else
      SpeakerOn(static_cast<std::uint16_t>(call));
  }
  EXPECT_EQ(ports.log, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Speaker, SpeakerBytes, testing::ValuesIn(kSpeakerCases),
                         [](const testing::TestParamInfo<SpeakerCase>& info) { return info.param.name; });

// The bytes must also mean what they should to the timer: a tone at the
// requested pitch, silence after SpeakerOff, and a half-open gate stays mute.
TEST(SpeakerTone, TimerModelHearsThePitchAndTheSilence) {
  platform::ScopedSimulatedPorts ports(0x30);
  SpeakerOn(15000);
  EXPECT_EQ(ports.ToneHz(), 1193182u / (1193181u / 15000));
  SpeakerOn(21000);
  EXPECT_EQ(ports.ToneHz(), 1193182u / (1193181u / 21000));
  SpeakerOff();
  EXPECT_EQ(ports.ToneHz(), 0u);
  EXPECT_EQ(PortRead(0x61), 0x30);
}

TEST(SpeakerTone, OneSpeakerBitLeavesItSilent) {
  platform::ScopedSimulatedPorts ports(0x01);
  SpeakerOn(15000);
  EXPECT_EQ(ports.ToneHz(), 0u);
  EXPECT_EQ(PortRead(0x61), 0x01);
}

TEST(PortBytes, WriteUsesOnlyTheLowEightBits) {
  platform::ScopedSimulatedPorts ports;
  PortWrite(0x61, 0x1234);
  PortWrite(0x42, -1);
  PortWrite(0x43, 0x1b6);
  EXPECT_EQ(ports.log, (std::vector<std::string>{"out 0x61 0x34", "out 0x42 0xff", "out 0x43 0xb6"}));
  EXPECT_EQ(PortRead(0x61), 0x34);
}

}  // namespace
