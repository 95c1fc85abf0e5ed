// The attack-hold-decay-sustain-release envelope: phase lengths, gain laws,
// extended-precision products, formats, and whole images against a plain
// per-frame definition. (Extended precision: not for valgrind, which computes
// long double as double.)
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ToneGen/Envelope.h"
#include "ToneGen/ToneGen.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct TFormat {
  bool sixteen;
  bool stereo;
};

std::size_t FrameSize(TFormat f) { return (f.sixteen ? 2 : 1) * (f.stereo ? 2 : 1); }

// Frames all holding one sample value (8-bit: the value above silence).
Bytes Frames(TFormat f, int frames, int value) {
  Bytes data;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < (f.stereo ? 2 : 1); ++c) {
      if (f.sixteen) {
        data.push_back(static_cast<std::uint8_t>(value));
        data.push_back(static_cast<std::uint8_t>(value >> 8));
      } else {
        data.push_back(static_cast<std::uint8_t>(value + 128));
      }
    }
  return data;
}

int SampleAt(const Bytes& data, TFormat f, std::size_t frame, int channel) {
  const std::size_t at = frame * FrameSize(f) + channel * (f.sixteen ? 2 : 1);
  if (f.sixteen) return static_cast<std::int16_t>(data[at] | data[at + 1] << 8);
  return data[at] - 128;
}

// The left values; the right channel must hold the same.
std::vector<int> Values(const Bytes& data, TFormat f) {
  std::vector<int> values;
  for (std::size_t frame = 0; frame < data.size() / FrameSize(f); ++frame) {
    values.push_back(SampleAt(data, f, frame, 0));
    if (f.stereo) {
      EXPECT_EQ(SampleAt(data, f, frame, 1), values.back()) << "frame " << frame;
    }
  }
  return values;
}

std::vector<int> Runs(std::initializer_list<std::pair<int, int>> runs) {  // {value, count}
  std::vector<int> v;
  for (auto [value, count] : runs) v.insert(v.end(), count, value);
  return v;
}

Bytes Shaped(Bytes data, TFormat f, TEnvelopeShares shares) {
  ShapeEnvelope(data.data(), static_cast<std::int32_t>(data.size()), f.stereo, f.sixteen, shares);
  return data;
}

// The definition, frame by frame, every product in extended precision.
void Reference(std::uint8_t* data, std::int64_t size, TFormat fmt, TEnvelopeShares e) {
  const std::int64_t bpf = static_cast<std::int64_t>(FrameSize(fmt));
  const std::int64_t frames = size / bpf;
  std::int64_t a = e.attack, h = e.hold, d = e.decay, r = e.release;
  const std::int64_t t = a + h + d + r;
  if (t > 100) {
    a = a * 100 / t;
    h = h * 100 / t;
    d = d * 100 / t;
    r = 100 - a - h - d;
  }
  const std::int64_t p = 100 - (a + h + d + r);
  const double level = static_cast<double>(static_cast<long double>(e.sustain) / 100);
  auto read = [&](std::int64_t frame) {
    const std::uint8_t* at = data + frame * bpf;
    return fmt.sixteen ? static_cast<std::int16_t>(at[0] | at[1] << 8) : at[0] - 128;
  };
  auto write = [&](std::int64_t frame, std::int64_t v) {
    std::uint8_t* at = data + frame * bpf;
    for (int c = 0; c < (fmt.stereo ? 2 : 1); ++c) {
      if (fmt.sixteen) {
        at[2 * c] = static_cast<std::uint8_t>(v);
        at[2 * c + 1] = static_cast<std::uint8_t>(v >> 8);
      } else {
        at[c] = static_cast<std::uint8_t>(v + 128);
      }
    }
  };
  auto count = [&](std::int64_t share) { return share * size / (100 * bpf); };
  auto ext = [](std::int64_t product, double factor) {
    return static_cast<std::int64_t>(std::trunc(static_cast<long double>(product) * factor));
  };
  std::int64_t first = 0;
  if (a > 0 && count(a) > 0) {
    const std::int64_t n = count(a);
    const auto f = static_cast<double>(1.0L / n);
    for (std::int64_t k = 0; k <= n && first + k < frames; ++k)
      write(first + k, ext(k * read(first + k), f));
    first += n + 1;
  }
  if (h > 0 && count(h) > 0) {
    const std::int64_t n = count(h);
    for (std::int64_t k = 0; k <= n && first + k < frames; ++k) write(first + k, read(first + k));
    first += n + 1;
  }
  if (d > 0 && count(d) > 0) {
    const std::int64_t n = count(d);
    const auto f = static_cast<double>((static_cast<long double>(100 - e.sustain) / n) / 100);
    for (std::int64_t k = 0; k <= n && first + k < frames; ++k) {
      const std::int64_t s = read(first + k);
      write(first + k, s - ext(k * s, f));
    }
    first += n + 1;
  }
  if (p > 0) {
    const std::int64_t n = r > 0 ? count(p) : frames - first;
    for (std::int64_t k = 0; k <= n && first + k < frames; ++k)
      write(first + k, ext(read(first + k), level));
    first += n + 1;
  }
  const std::int64_t n = frames - first;
  if (r > 0 && n > 0) {
    const auto f = static_cast<double>(static_cast<long double>(level) / n);
    for (std::int64_t k = 0; k <= n && first + k < frames; ++k)
      write(first + k, ext((n - k) * read(first + k), f));
  }
}

constexpr TFormat kMono16{true, false};
constexpr TFormat kStereo16{true, true};
constexpr TFormat kMono8{false, false};

TEST(Envelope, ExtendedPrecisionIsWhatTheThirdNeeds) {
  ASSERT_EQ(LDBL_MANT_DIG, 64);
  const auto third = static_cast<double>(1.0L / 3);
  EXPECT_EQ(std::trunc(3000.0 * third), 1000.0);  // plain doubles round up
  EXPECT_EQ(Values(Shaped(Frames(kMono16, 20, 1000), kMono16, {15, 0, 0, 100, 0}), kMono16),
            Runs({{0, 1}, {333, 1}, {666, 1}, {999, 1}, {1000, 16}}));
}

TEST(Envelope, WorkedExamples) {
  struct Case {
    const char* name;
    TFormat format;
    int value;
    TEnvelopeShares shares;
    std::vector<int> expected;
  };
  const std::vector<int> defaults1000 = {0,   500, 1000, 1000, 1000, 1000, 875, 750, 625, 500,
                                         500, 500, 500,  500,  500,  500,  500, 500, 500, 250};
  const Case cases[] = {
      {"defaults from 1000", kMono16, 1000, {10, 5, 20, 50, 30}, defaults1000},
      {"defaults from -999", kMono16, -999, {10, 5, 20, 50, 30},
       Runs({{0, 1}, {-499, 1}, {-999, 3}, {-999, 1}, {-875, 1}, {-750, 1}, {-625, 1}, {-500, 1},
            {-499, 8}, {-499, 1}, {-249, 1}})},
      {"8-bit", kMono8, 100, {10, 5, 20, 50, 30},
       Runs({{0, 1}, {50, 1}, {100, 4}, {88, 1}, {75, 1}, {63, 1}, {50, 1}, {50, 9}, {25, 1}})},
      {"stereo", kStereo16, 1000, {10, 5, 20, 50, 30}, defaults1000},
      {"shares over 100", kMono16, 1000, {50, 30, 40, 50, 30},
       {0, 166, 333, 499, 666, 833, 999, 1000, 1000, 1000, 1000, 1000, 1000, 900, 800, 700, 600,
        500, 500, 250}},
      {"shares summing to 100", kMono16, 1000, {25, 25, 25, 50, 25},
       Runs({{0, 1}, {200, 1}, {400, 1}, {600, 1}, {800, 1}, {1000, 7}, {1000, 1}, {900, 1},
            {800, 1}, {700, 1}, {600, 1}, {500, 1}, {500, 1}, {250, 1}})},
      {"release 0", kMono16, 1000, {10, 5, 20, 50, 0},
       Runs({{0, 1}, {500, 1}, {1000, 4}, {875, 1}, {750, 1}, {625, 1}, {500, 1}, {500, 10}})},
      // Counts of 0 skip the first three phases; the sustain must still reach the end.
      {"release 0, short phases", kMono16, 1000, {2, 2, 2, 50, 0}, Runs({{500, 20}})},
      {"all shares 0", kMono16, 1000, {0, 0, 0, 50, 0}, Runs({{500, 20}})},
      {"sustain 0", kMono16, 1000, {10, 5, 20, 0, 30},
       Runs({{0, 1}, {500, 1}, {1000, 4}, {750, 1}, {500, 1}, {250, 1}, {0, 11}})},
      {"sustain 0, 8-bit", kMono8, 100, {10, 5, 20, 0, 30},
       Runs({{0, 1}, {50, 1}, {100, 4}, {75, 1}, {50, 1}, {25, 1}, {0, 11}})},
      {"sustain 100", kMono16, 1000, {10, 5, 20, 100, 30},
       Runs({{0, 1}, {500, 1}, {1000, 17}, {500, 1}})},
  };
  for (const Case& c : cases) {
    const Bytes data = Shaped(Frames(c.format, 20, c.value), c.format, c.shares);
    EXPECT_EQ(Values(data, c.format), c.expected) << c.name;
  }
  // The 8-bit bytes themselves, as stored.
  const Bytes bytes = Shaped(Frames(kMono8, 20, 100), kMono8, {10, 5, 20, 50, 30});
  const Bytes expected = {128, 178, 228, 228, 228, 228, 216, 203, 191, 178,
                          178, 178, 178, 178, 178, 178, 178, 178, 178, 153};
  EXPECT_EQ(bytes, expected);
}

TEST(Envelope, SharesAreNormalisedOnlyAboveOneHundred) {
  struct Case {
    TEnvelopeShares given, used;
  };
  const Case cases[] = {
      {{100, 100, 100, 40, 100}, {25, 25, 25, 40, 25}},
      {{60, 0, 30, 40, 30}, {50, 0, 25, 40, 25}},
      {{34, 33, 33, 40, 1}, {33, 32, 32, 40, 3}},  // the release absorbs the truncation
  };
  for (const Case& c : cases) {
    for (TFormat f : {kMono16, kStereo16, kMono8}) {
      const Bytes data = Frames(f, 400, 97);
      EXPECT_EQ(Shaped(data, f, c.given), Shaped(data, f, c.used));
    }
  }
}

TEST(Envelope, AttackStartsSilentAndTrailingBytesAreLeftAlone) {
  Bytes data = Frames(kMono16, 20, -1234);
  data.push_back(0x5A);  // an odd data size: half a frame
  data = Shaped(data, kMono16, {10, 5, 20, 50, 30});
  EXPECT_EQ(SampleAt(data, kMono16, 0, 0), 0);
  EXPECT_EQ(data.back(), 0x5A);
  Bytes eight = Frames({false, true}, 30, -77);
  eight.push_back(0x11);
  eight = Shaped(eight, {false, true}, {10, 5, 20, 50, 30});
  EXPECT_EQ(eight[0], 128);
  EXPECT_EQ(eight[1], 128);
  EXPECT_EQ(eight.back(), 0x11);
}

TEST(Envelope, StereoPhasesFallOnTheMonoFrames) {
  // Each frame's left sample decides; the right one is overwritten with it.
  Bytes stereo = Frames(kStereo16, 50, 0);
  Bytes mono = Frames(kMono16, 50, 0);
  for (int f = 0; f < 50; ++f) {
    const int v = f * 613 - 15000;
    stereo[4 * f] = mono[2 * f] = static_cast<std::uint8_t>(v);
    stereo[4 * f + 1] = mono[2 * f + 1] = static_cast<std::uint8_t>(v >> 8);
    stereo[4 * f + 2] = static_cast<std::uint8_t>(f);  // a right sample that differs
  }
  for (TEnvelopeShares s : {TEnvelopeShares{10, 5, 20, 50, 30}, TEnvelopeShares{0, 40, 0, 70, 0}})
    EXPECT_EQ(Values(Shaped(stereo, kStereo16, s), kStereo16), Values(Shaped(mono, kMono16, s), kMono16));
}

// Random samples across the whole range, many factors: the products must be
// those of extended precision, frame for frame.
TEST(EnvelopeReference, RandomSamplesManyShares) {
  const TEnvelopeShares sharesList[] = {
      {10, 5, 20, 50, 30}, {100, 100, 100, 100, 100}, {1, 2, 3, 37, 4}, {33, 0, 33, 0, 33},
      {7, 13, 17, 33, 23}, {15, 0, 0, 100, 0},        {0, 0, 0, 29, 0}, {50, 30, 40, 61, 30},
      {3, 97, 0, 83, 0},   {0, 0, 90, 1, 10},         {45, 0, 0, 71, 55}, {11, 11, 11, 11, 11},
  };
  std::uint32_t seed = 42;
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (TFormat f : {kMono16, kStereo16, kMono8, TFormat{false, true}}) {
    for (std::size_t size : {std::size_t{4}, std::size_t{41}, std::size_t{7777}, std::size_t{300001}}) {
      Bytes data(size);
      for (auto& b : data) b = static_cast<std::uint8_t>(next() >> 24);
      if (f.stereo)  // both channels of a frame alike, as synthesis leaves them
        for (std::size_t i = 0; i + FrameSize(f) <= size; i += FrameSize(f))
          std::memcpy(&data[i + FrameSize(f) / 2], &data[i], FrameSize(f) / 2);
      for (const TEnvelopeShares& s : sharesList) {
        Bytes expected = data;
        Reference(expected.data(), static_cast<std::int64_t>(size), f, s);
        ASSERT_EQ(Shaped(data, f, s), expected)
            << "size " << size << " bits " << (f.sixteen ? 16 : 8) << " stereo " << f.stereo
            << " shares " << s.attack << "/" << s.hold << "/" << s.decay << "/" << s.sustain << "/"
            << s.release;
      }
    }
  }
}

// PrepareADSR's image is Prepare's image with the envelope applied.
TEST(EnvelopeReference, WholeImages) {
  const TEnvelopeShares sharesList[] = {
      {10, 5, 20, 50, 30}, {100, 100, 100, 37, 100}, {0, 0, 0, 37, 0}, {33, 0, 33, 0, 33},
      {1, 1, 1, 99, 1},    {15, 0, 0, 100, 0},       {10, 5, 20, 50, 0},
  };
  for (TTGWave wave : {tgSine, tgNoise})
    for (TTGResolution resolution : {tg16Bit, tg8Bit})
      for (TTGQuality quality : {tgHiQ, tgLoQ})
        for (bool stereo : {false, true})
          for (std::int16_t duration : {15, 100, 777})
            for (const TEnvelopeShares& s : sharesList) {
              TToneGen t(nullptr);
              t.SetWaveform(wave);
              t.SetFrequency(wave == tgSine ? 15000 : 440);
              t.SetResolution(resolution);
              t.SetQuality(quality);
              t.SetStereo(stereo);
              t.SetDuration(duration);
              t.SetAttack(s.attack);
              t.SetHold(s.hold);
              t.SetDecay(s.decay);
              t.SetSustain(s.sustain);
              t.SetRelease(s.release);
              ASSERT_TRUE(t.Prepare());
              Bytes expected(t.GetDataBuffer(), t.GetDataBuffer() + t.WaveImageSize());
              Reference(expected.data() + 44, t.WaveImageSize() - 76,
                        {resolution == tg16Bit, stereo}, s);
              ASSERT_TRUE(t.PrepareADSR());
              ASSERT_TRUE(std::equal(expected.begin(), expected.end(), t.GetDataBuffer()))
                  << int(wave) << " " << int(resolution) << " " << int(quality) << " " << stereo
                  << " " << duration << " shares " << s.attack << "/" << s.hold << "/" << s.decay
                  << "/" << s.sustain << "/" << s.release;
            }
}

}  // namespace
