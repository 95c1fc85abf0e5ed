// Reading an image's own header: what is played, what is refused, and that
// nothing outside the image or its data chunk is ever taken.
#include <gtest/gtest.h>

#include <functional>

#include "TestAudio.h"
#include "platform/sdl/WaveImage.h"

namespace {

using platform::ReadWaveImage;
using playertest::MakeImage;
using playertest::Put16;
using playertest::Put32;
using Bytes = std::vector<std::uint8_t>;

TEST(WaveImage, ReadsEveryPlayableFormatFromTheHeader) {
  for (int channels : {1, 2})
    for (int bits : {8, 16})
      for (int rate : {44100, 96000}) {
        SCOPED_TRACE(testing::Message() << channels << " ch " << bits << " bit " << rate);
        const Bytes data(static_cast<std::size_t>(channels * bits / 8 * 10), 0x11);
        const Bytes image = MakeImage(channels, bits, rate, data);
        const auto wave = ReadWaveImage(image);
        ASSERT_TRUE(wave);
        EXPECT_EQ(wave->channels, channels);
        EXPECT_EQ(wave->bits, bits);
        EXPECT_EQ(wave->rate, rate);
        EXPECT_EQ(wave->data.data(), image.data() + 44);
        EXPECT_EQ(wave->data.size(), data.size());
        EXPECT_EQ(wave->Frames(), 10u);
      }
}

struct Refused {
  const char* what;
  std::function<void(Bytes&)> spoil;
};

TEST(WaveImage, RefusesWhatItCannotPlay) {
  const Refused cases[] = {
      {"not RIFF", [](Bytes& v) { v[0] = 'X'; }},
      {"not WAVE", [](Bytes& v) { v[8] = 'X'; }},
      {"float tag", [](Bytes& v) { Put16(v, 20, 3); }},
      {"extensible tag", [](Bytes& v) { Put16(v, 20, 0xFFFE); }},
      {"no channels", [](Bytes& v) { Put16(v, 22, 0); }},
      {"three channels", [](Bytes& v) { Put16(v, 22, 3); Put16(v, 32, 6); }},
      {"24 bits", [](Bytes& v) { Put16(v, 34, 24); Put16(v, 32, 6); }},
      {"48000 Hz", [](Bytes& v) { Put32(v, 24, 48000); }},
      {"22050 Hz", [](Bytes& v) { Put32(v, 24, 22050); }},
      {"block align disagrees", [](Bytes& v) { Put16(v, 32, 2); }},
      {"format chunk too short", [](Bytes& v) { Put32(v, 16, 14); }},
      {"no format chunk", [](Bytes& v) { std::copy_n("junk", 4, v.begin() + 12); }},
      {"no data chunk", [](Bytes& v) { std::copy_n("LIST", 4, v.begin() + 36); }},
      {"empty data", [](Bytes& v) { Put32(v, 40, 0); }},
      {"less than a frame", [](Bytes& v) { Put32(v, 40, 3); }},
      {"header only", [](Bytes& v) { v.resize(44); }},
      {"cut inside the header", [](Bytes& v) { v.resize(30); }},
      {"shorter than RIFF", [](Bytes& v) { v.resize(8); }},
      {"empty", [](Bytes& v) { v.clear(); }},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes image = MakeImage(2, 16, 96000, Bytes(400, 0x22));
    c.spoil(image);
    EXPECT_FALSE(ReadWaveImage(image));
  }
}

struct Cut {
  const char* what;
  int channels, bits, rate;
  std::size_t dataSize;      // what the data chunk claims
  std::size_t imageSize;     // the bytes the caller hands over
  std::size_t playedBytes;   // whole frames within both
};

TEST(WaveImage, TakesOnlyWholeFramesWithinTheDataChunkAndTheImage) {
  const Cut cases[] = {
      // The tone generator's 15 ms mono 16-bit image at 44100 Hz: 661 frames
      // and one byte that is not a frame.
      {"odd data size", 1, 16, 44100, 1323, 1323 + 76, 1322},
      {"stereo remainder", 2, 16, 96000, 3842, 3842 + 76, 3840},
      {"slack is not data", 2, 16, 96000, 3840, 3840 + 76, 3840},
      {"data chunk larger than the image", 2, 16, 96000, 100000, 44 + 3841, 3840},
      {"8-bit stereo odd size", 2, 8, 44100, 11, 11 + 44, 10},
  };
  for (const Cut& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes image = MakeImage(c.channels, c.bits, c.rate, Bytes(c.dataSize, 0x33));
    Put32(image, 40, static_cast<std::uint32_t>(c.dataSize));
    image.resize(c.imageSize, 0x33);
    const auto wave = ReadWaveImage(image);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->data.data(), image.data() + 44);
    EXPECT_EQ(wave->data.size(), c.playedBytes);
  }
}

TEST(WaveImage, FindsTheDataPastOtherChunks) {
  Bytes image = MakeImage(1, 8, 44100, Bytes(5, 0x80));
  // An odd-sized chunk between format and data, with its pad byte.
  const Bytes list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  image.insert(image.begin() + 36, list.begin(), list.end());
  const auto wave = ReadWaveImage(image);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->data.data(), image.data() + 44 + list.size());
  EXPECT_EQ(wave->data.size(), 5u);
}

TEST(WaveImage, RefusesDataBeforeTheFormat) {
  Bytes image = MakeImage(1, 8, 44100, Bytes(4, 0x80));
  // Swap the two chunks: "data" (4 bytes) first, then "fmt ".
  Bytes swapped(image.begin(), image.begin() + 12);
  swapped.insert(swapped.end(), image.begin() + 36, image.begin() + 48);
  swapped.insert(swapped.end(), image.begin() + 12, image.begin() + 36);
  EXPECT_FALSE(ReadWaveImage(swapped));
}

TEST(WaveImage, NeverReadsPastAChunkSizeThatOverflows) {
  Bytes image = MakeImage(2, 16, 96000, Bytes(16, 0));
  std::copy_n("LIST", 4, image.begin() + 36);
  Put32(image, 40, 0xFFFFFFFF);
  EXPECT_FALSE(ReadWaveImage(image));
}

}  // namespace
