// What the device callback receives for one sound: looped images repeat to
// the frame whatever the callback size, converted images keep their pitch and
// their period, and the volume word scales each channel on its own.
#include <gtest/gtest.h>

#include <cstring>

#include "TestAudio.h"
#include "platform/sdl/Voice.h"
#include "platform/sdl/WaveImage.h"

namespace {

using platform::ApplyVolume;
using platform::ReadWaveImage;
using platform::Voice;
using playertest::Channel;
using playertest::MakeImage;
using playertest::RunningToneData;
using playertest::ToneData;
using playertest::ToneShare;
using Bytes = std::vector<std::uint8_t>;

// Runs the voice through callbacks of the given size and returns the bytes.
Bytes Pull(Voice& voice, std::size_t framesPerCallback, std::size_t callbacks) {
  Bytes out;
  std::vector<std::int16_t> buffer(framesPerCallback * 2);
  for (std::size_t i = 0; i < callbacks; ++i) {
    voice.Fill(buffer.data(), framesPerCallback);
    const auto* p = reinterpret_cast<const std::uint8_t*>(buffer.data());
    out.insert(out.end(), p, p + buffer.size() * 2);
  }
  return out;
}

TEST(Voice, LoopRepeatsTheDataExactlyWhateverTheCallbackSize) {
  const Bytes data = RunningToneData();
  const Bytes image = MakeImage(2, 16, 96000, data);
  for (std::size_t frames : {1u, 7u, 960u, 1000u, 2048u, 4096u}) {
    SCOPED_TRACE(frames);
    Voice voice(*ReadWaveImage(image), true, 96000);
    const Bytes out = Pull(voice, frames, 5 * 960 / frames + 3);
    for (std::size_t i = 0; i < out.size(); ++i)
      ASSERT_EQ(out[i], data[i % data.size()]) << "byte " << i;
    EXPECT_FALSE(voice.Ended());
  }
}

TEST(Voice, OnceGivesTheDataThenSilence) {
  const Bytes data = ToneData(2, 16, 96000, 1000, 700, 0.5);
  const Bytes image = MakeImage(2, 16, 96000, data);
  Voice voice(*ReadWaveImage(image), false, 96000);
  const Bytes out = Pull(voice, 512, 3);
  EXPECT_TRUE(voice.Ended());
  EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
  EXPECT_TRUE(std::all_of(out.begin() + static_cast<long>(data.size()), out.end(),
                          [](std::uint8_t b) { return b == 0; }));
}

struct Conversion {
  const char* what;
  int channels, bits, rate, deviceRate;
  double hz;
  int frames;  // a whole number of periods, so the loop has no seam of its own
};

const Conversion kConversions[] = {
    {"96 kHz on a 48 kHz device", 2, 16, 96000, 48000, 15000, 960},
    {"96 kHz on a 44.1 kHz device", 2, 16, 96000, 44100, 15000, 960},
    {"44.1 kHz mono 8-bit on a 96 kHz device", 1, 8, 44100, 96000, 1000, 441},
    {"44.1 kHz on a 48 kHz device", 2, 16, 44100, 48000, 1000, 441},
    {"mono", 1, 16, 96000, 96000, 15000, 960},
    {"8-bit", 2, 8, 96000, 96000, 15000, 960},
};

// One pass of a looped image is exactly its length at the device's rate, so
// the device's stream is periodic to the frame: a dropped, doubled or silent
// frame at a seam breaks the period. And the tone keeps its pitch.
TEST(Voice, ConvertedLoopsKeepPitchAndRepeatToTheFrame) {
  for (const Conversion& c : kConversions) {
    SCOPED_TRACE(c.what);
    const Bytes image =
        MakeImage(c.channels, c.bits, c.rate, ToneData(c.channels, c.bits, c.rate, c.hz, c.frames));
    Voice voice(*ReadWaveImage(image), true, c.deviceRate);
    const Bytes out = Pull(voice, 1000, 60);
    const std::size_t period = static_cast<std::size_t>(c.frames) * c.deviceRate / c.rate * 4;
    for (std::size_t i = 0; i + period < out.size(); ++i)
      ASSERT_EQ(out[i], out[i + period]) << "byte " << i;
    const std::size_t window = static_cast<std::size_t>(c.deviceRate / 1000 * 30);
    for (int channel : {0, 1}) {
      const auto x = Channel(out, 0, window, channel);
      EXPECT_GT(ToneShare(x, c.hz, c.deviceRate), 0.999);
      EXPECT_LT(ToneShare(x, c.hz * 1.25, c.deviceRate), 0.01);
    }
    EXPECT_FALSE(voice.Ended());
  }
}

TEST(Voice, ConvertedOnceLastsAsLongAsTheImageAndEnds) {
  for (const Conversion& c : kConversions) {
    SCOPED_TRACE(c.what);
    const Bytes image = MakeImage(c.channels, c.bits, c.rate,
                                  ToneData(c.channels, c.bits, c.rate, c.hz, c.frames, 0.5));
    Voice voice(*ReadWaveImage(image), false, c.deviceRate);
    const Bytes out = Pull(voice, 1000, 2);
    EXPECT_TRUE(voice.Ended());
    const auto last = std::find_if(out.rbegin(), out.rend(), [](std::uint8_t b) { return b != 0; });
    const auto soundFrames = static_cast<double>(out.rend() - last) / 4;
    EXPECT_NEAR(soundFrames, static_cast<double>(c.frames) * c.deviceRate / c.rate, 3);
  }
}

TEST(Voice, SameRateConversionIsExact) {
  // Unsigned bytes center on 128; mono goes to both channels.
  const Bytes eight = MakeImage(2, 8, 96000, {128, 128, 255, 0, 192, 64});
  Voice stereo8(*ReadWaveImage(eight), false, 96000);
  std::int16_t out[6];
  stereo8.Fill(out, 3);
  const std::int16_t expected8[6] = {0, 0, 127 * 256, -128 * 256, 64 * 256, -64 * 256};
  EXPECT_TRUE(std::equal(out, out + 6, expected8));

  const Bytes mono = MakeImage(1, 16, 44100, {0x01, 0x80, 0xFF, 0x7F, 0x34, 0x12});
  Voice mono16(*ReadWaveImage(mono), false, 44100);
  mono16.Fill(out, 3);
  const std::int16_t expected16[6] = {-32767, -32767, 32767, 32767, 0x1234, 0x1234};
  EXPECT_TRUE(std::equal(out, out + 6, expected16));
}

struct Level {
  std::uint32_t volume;
  double left, right;  // expected gain per channel
};

TEST(Volume, ScalesEachChannelByItsOwnLevel) {
  const Level cases[] = {
      {0x0000FFFF, 1.0, 0.0},
      {0xFFFF0000, 0.0, 1.0},
      {0xFFFF7FFF, 32767.0 / 65535, 1.0},
      {0x80008000, 32768.0 / 65535, 32768.0 / 65535},
      {0x00000000, 0.0, 0.0},
      {0x028F028F, 655.0 / 65535, 655.0 / 65535},
  };
  const std::int16_t samples[] = {32767, -32768, 1, -1, 12345, -23456, 0, 7};
  for (const Level& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.volume);
    std::int16_t frames[8];
    std::memcpy(frames, samples, sizeof frames);
    ApplyVolume(frames, 4, c.volume);
    for (int i = 0; i < 8; ++i) {
      const double gain = i % 2 == 0 ? c.left : c.right;
      EXPECT_NEAR(frames[i], samples[i] * gain, 1.0) << "sample " << i;
    }
  }
}

TEST(Volume, FullLevelLeavesEverySampleAsItIs) {
  std::vector<std::int16_t> all;
  for (int s = -32768; s <= 32767; ++s) all.push_back(static_cast<std::int16_t>(s));
  for (std::uint32_t volume : {0xFFFFFFFFu, 0xFFFF1234u, 0x1234FFFFu}) {
    SCOPED_TRACE(testing::Message() << std::hex << volume);
    std::vector<std::int16_t> frames = all;
    ApplyVolume(frames.data(), frames.size() / 2, volume);
    for (std::size_t i = 0; i < all.size(); ++i) {
      const std::uint32_t level = i % 2 == 0 ? volume & 0xFFFF : volume >> 16;
      if (level == 0xFFFF) {
        ASSERT_EQ(frames[i], all[i]) << i;
      }
    }
  }
}

}  // namespace
