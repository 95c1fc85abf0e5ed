// Synthesis of the WAV image: header, data size, voices, every waveform,
// mixing with wraparound, noise, flags, failures, and the period-table fast
// path checked image for image against a plain per-frame synthesis.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <numbers>
#include <string>
#include <vector>

#include "ToneGen/ToneGen.h"
#include "platform/MessageBox.h"
#include "platform/capture/CapturePlayer.h"

// Lets a test make the next nothrow array allocations fail; otherwise the
// standard behaviour.
namespace {
int gFailAllocationIn = 0;  // 0: never; n: the n-th nothrow new[] from now fails
}  // namespace

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (gFailAllocationIn > 0 && --gFailAllocationIn == 0) return nullptr;
  try {
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}

namespace {

using Bytes = std::vector<std::uint8_t>;

struct TPartial {
  int level;
  std::int16_t amplitude;
  float frequency;
  TTGWave waveform;
};

struct TTone {
  std::int16_t frequency = 440;
  std::int16_t duration = 100;
  TTGWave waveform = tgSine;
  TTGResolution resolution = tg16Bit;
  TTGQuality quality = tgHiQ;
  bool stereo = false;
  bool multiplier = true;
  std::vector<TPartial> partials;
};

void Configure(TToneGen& t, const TTone& tone) {
  t.SetFrequency(tone.frequency);
  t.SetDuration(tone.duration);
  t.SetWaveform(tone.waveform);
  t.SetResolution(tone.resolution);
  t.SetQuality(tone.quality);
  t.SetStereo(tone.stereo);
  t.SetAMUseMultiplier(tone.multiplier);
  for (const TPartial& p : tone.partials)
    t.SetAMParameter(static_cast<TTGAMLevel>(p.level), p.amplitude, p.frequency, p.waveform);
}

Bytes Image(const TToneGen& t) {
  const std::uint8_t* b = t.GetDataBuffer();
  return b ? Bytes(b, b + t.WaveImageSize()) : Bytes{};
}

Bytes Built(const TTone& tone) {
  TToneGen t(nullptr);
  Configure(t, tone);
  EXPECT_TRUE(t.Prepare());
  return Image(t);
}

std::uint32_t Word(const Bytes& b, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = v << 8 | b[at + i];
  return v;
}

std::int16_t Sample16(const Bytes& image, std::size_t index) {
  return static_cast<std::int16_t>(Word(image, 44 + 2 * index, 2));
}

// The image as the per-frame definition makes it: every voice walked frame by
// frame, period lengths recomputed from the real period, mixed with wraparound.
Bytes Reference(const TToneGen& t) {
  const bool sixteen = t.Resolution() == tg16Bit;
  const std::int64_t bps = sixteen ? 2 : 1;
  const double offset = sixteen ? 0.0 : 128.0;
  const std::int64_t s10 = t.Quality() == tgHiQ ? 960 : 441;
  const double rate = static_cast<double>(100 * s10);
  std::int64_t d = bps * t.Duration() * s10 / 10;
  if (t.Stereo()) d *= 2;
  Bytes image(static_cast<std::size_t>(d + 76), static_cast<std::uint8_t>(offset));
  TWaveHeader header;
  WriteWaveHeader(t.Stereo(), sixteen, t.Quality() == tgHiQ, header, static_cast<std::uint32_t>(d));
  std::memcpy(image.data(), header.bytes.data(), 44);
  std::uint8_t* data = image.data() + 44;

  std::uint32_t seed = 1;
  auto draw = [&seed](std::uint32_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<std::uint32_t>((std::uint64_t{seed} * n) >> 32);
  };

  std::int32_t sum = 0;
  for (int i = 0; i < kPartialCount; ++i) sum += t.PartialAmplitude(i);
  for (int voice = -1; voice < kPartialCount; ++voice) {
    std::int32_t amplitude;
    std::int64_t frequency;
    TTGWave wave;
    if (voice < 0) {
      amplitude = 100 - sum;
      frequency = t.Frequency();
      wave = t.Waveform();
    } else {
      amplitude = t.PartialAmplitude(voice);
      if (sum > 100) amplitude = amplitude * 100 / sum;
      const double f = t.PartialFrequency(voice);
      if (t.AMUseMultiplier()) {
        frequency = static_cast<std::int64_t>(std::trunc(double(t.Frequency()) * f));
        frequency = frequency > 20000 ? 20000 : frequency < 20 ? 20 : frequency;
      } else {
        frequency = static_cast<std::int64_t>(std::trunc(f));
        if (frequency > 32767) frequency = 0;  // not a 16-bit frequency: silent
      }
      wave = t.PartialWaveform(voice);
    }
    if (amplitude <= 0 || frequency <= 0) continue;

    double span = sixteen ? (std::int64_t{amplitude} * 65534) / 100.0 : (amplitude * 254) / 100.0;
    const double minimum =
        sixteen ? (std::int64_t{amplitude} * -32767) / 100.0 : (amplitude * -127) / 100.0;
    const double p = rate / static_cast<double>(frequency);
    auto length = static_cast<std::int64_t>(std::trunc(p));
    std::int64_t half = static_cast<std::int64_t>(std::trunc(p + 0.5)) / 2;
    std::int64_t k = 1;
    std::int64_t index = 0;
    double step = 0;
    double level = 0;
    switch (wave) {
      case tgSine: step = 2 * std::numbers::pi / static_cast<double>(length); break;
      case tgSquare: span = span / 2; break;
      case tgTriangle: level = minimum; step = half ? span / static_cast<double>(half) : 0; break;
      case tgSawtooth: level = minimum; step = span / static_cast<double>(length); break;
      default: break;
    }
    for (std::int64_t pos = 0; pos < d;) {
      double v;
      switch (wave) {
        case tgSine: v = std::trunc(std::sin(static_cast<double>(index) * step) / 2 * span); break;
        case tgSquare: v = index < half ? minimum : span; break;
        case tgTriangle:
          v = std::trunc(level);
          if (index < half) {
            level += step;
          } else {
            level -= step;
            if (level < minimum) level = minimum;
          }
          break;
        case tgSawtooth: v = std::trunc(level); level += step; break;
        default:
          v = draw(static_cast<std::uint32_t>(static_cast<std::int64_t>(std::trunc(span + 1.0)))) +
              minimum;
          break;
      }
      if (sixteen) {
        const std::uint32_t old = data[pos] | data[pos + 1] << 8;
        const auto now = static_cast<std::uint16_t>(old + static_cast<std::int64_t>(std::trunc(v)));
        data[pos] = static_cast<std::uint8_t>(now);
        data[pos + 1] = static_cast<std::uint8_t>(now >> 8);
        pos += 2;
        if (t.Stereo()) {
          data[pos] = static_cast<std::uint8_t>(now);
          data[pos + 1] = static_cast<std::uint8_t>(now >> 8);
          pos += 2;
        }
      } else {
        data[pos] = static_cast<std::uint8_t>(
            data[pos] - 128 + static_cast<std::int64_t>(std::trunc(v + 128.0)));
        if (t.Stereo()) {
          data[pos + 1] = data[pos];
          ++pos;
        }
        ++pos;
      }
      if (++index == length) {
        index = 0;
        if (wave != tgSine) level = minimum;
        ++k;
        length = static_cast<std::int64_t>(std::trunc(static_cast<double>(k) * p -
                                                      std::trunc(static_cast<double>(k - 1) * p)));
        half = static_cast<std::int64_t>(std::trunc(p + 0.5)) / 2;
      }
    }
  }
  return image;
}

// --- Header --------------------------------------------------------------

TEST(WaveHeader, DefaultsGiveTheCanonicalHeader) {
  TWaveHeader h;
  WriteWaveHeader(false, true, true, h, 19200);
  const Bytes expected = {0x52, 0x49, 0x46, 0x46, 0x24, 0x4b, 0x00, 0x00, 0x57, 0x41, 0x56,
                          0x45, 0x66, 0x6d, 0x74, 0x20, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00,
                          0x01, 0x00, 0x00, 0x77, 0x01, 0x00, 0x00, 0xee, 0x02, 0x00, 0x02,
                          0x00, 0x10, 0x00, 0x64, 0x61, 0x74, 0x61, 0x00, 0x4b, 0x00, 0x00};
  EXPECT_EQ(Bytes(h.bytes.begin(), h.bytes.end()), expected);
}

TEST(WaveHeader, FieldsFollowTheFormat) {
  struct Case {
    bool stereo, sixteen, high;
    std::uint32_t size, channels, rate, bytesPerSecond, align, bits;
  };
  const Case cases[] = {
      {true, true, true, 3840, 2, 96000, 384000, 4, 16},
      {false, false, false, 441, 1, 44100, 44100, 1, 8},
      {true, false, true, 1920, 2, 96000, 192000, 2, 8},
      {false, true, false, 1323, 1, 44100, 88200, 2, 16},
  };
  for (const Case& c : cases) {
    TWaveHeader h;
    WriteWaveHeader(c.stereo, c.sixteen, c.high, h, c.size);
    const Bytes b(h.bytes.begin(), h.bytes.end());
    EXPECT_EQ(Word(b, 4, 4), c.size + 36);
    EXPECT_EQ(Word(b, 20, 2), 1u);
    EXPECT_EQ(Word(b, 22, 2), c.channels);
    EXPECT_EQ(Word(b, 24, 4), c.rate);
    EXPECT_EQ(Word(b, 28, 4), c.bytesPerSecond);
    EXPECT_EQ(Word(b, 32, 2), c.align);
    EXPECT_EQ(Word(b, 34, 2), c.bits);
    EXPECT_EQ(Word(b, 40, 4), c.size);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  }
}

// --- The image ------------------------------------------------------------

TEST(Synthesis, DefaultsImageSizeHeaderSamplesAndSlack) {
  TToneGen t(nullptr);
  ASSERT_TRUE(t.Prepare());
  const Bytes image = Image(t);
  ASSERT_EQ(image.size(), 19276u);
  EXPECT_EQ(t.WaveImageSize(), 19276);
  TWaveHeader h;
  WriteWaveHeader(false, true, true, h, 19200);
  EXPECT_TRUE(std::equal(h.bytes.begin(), h.bytes.end(), image.begin()));
  const std::int16_t first[] = {0, 944, 1887, 2829, 3769, 4705};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Sample16(image, i), first[i]) << i;
  for (std::size_t i = 44 + 19200; i < image.size(); ++i) EXPECT_EQ(image[i], 0) << i;
  EXPECT_EQ(image, Reference(t));
}

// P = 218.18...: periods of 218 frames, the sixth one 219; each begins at 0.
TEST(Synthesis, SinePeriodsFollowTheRealPeriod) {
  const Bytes image = Built({});
  const int starts[] = {0, 218, 436, 654, 872, 1090, 1309, 1527};
  for (int s : starts) {
    EXPECT_EQ(Sample16(image, s), 0) << s;
    EXPECT_GT(Sample16(image, s + 1), 0) << s;
  }
  // The 219-frame period ends with the phase-2pi sample.
  EXPECT_EQ(Sample16(image, 1308), 0);
  EXPECT_LT(Sample16(image, 1307), 0);
}

TEST(Synthesis, RunningToneStereoImage) {
  TTone tone;
  tone.frequency = 15000;
  tone.duration = 10;
  tone.stereo = true;
  const Bytes image = Built(tone);
  ASSERT_EQ(image.size(), 3916u);
  EXPECT_EQ(Word(image, 40, 4), 3840u);
  EXPECT_EQ(Word(image, 22, 2), 2u);
  EXPECT_EQ(Word(image, 28, 4), 384000u);
  EXPECT_EQ(Word(image, 32, 2), 4u);
  // Period lengths 6, 6, 7, 6, 7, ...: the 7-frame periods end with a 0 frame.
  const std::vector<int> six = {0, 28377, 28377, 0, -28377, -28377};
  std::vector<int> expected;
  for (int length : {6, 6, 7, 6, 7, 6}) {
    expected.insert(expected.end(), six.begin(), six.end());
    if (length == 7) expected.push_back(0);
  }
  for (std::size_t f = 0; f < expected.size(); ++f) {
    EXPECT_EQ(Sample16(image, 2 * f), expected[f]) << f;
    EXPECT_EQ(Sample16(image, 2 * f + 1), expected[f]) << f;
  }
}

TEST(Synthesis, WaveformSequences) {
  struct Case {
    const char* name;
    TTone tone;
    std::vector<int> values;  // 16-bit samples, or 8-bit bytes
  };
  // A square at amplitude 50: a partial of amplitude 50 at 0 Hz (absolute)
  // is dropped but still takes its share from the fundamental.
  auto square50 = [](TTGResolution resolution) {
    TTone t;
    t.frequency = 1000;
    t.waveform = tgSquare;
    t.quality = tgLoQ;
    t.resolution = resolution;
    t.multiplier = false;
    t.partials = {{0, 50, 0.0f, tgSine}};
    return t;
  };
  std::vector<int> square8(22, 64), square16(22, -16383);
  square8.insert(square8.end(), 22, 191);
  square16.insert(square16.end(), 22, 16383);
  square8.insert(square8.end(), 22, 64);
  square16.insert(square16.end(), 22, -16383);

  TTone triangle;
  triangle.frequency = 12000;
  triangle.waveform = tgTriangle;
  TTone sawtooth;
  sawtooth.frequency = 16000;
  sawtooth.waveform = tgSawtooth;
  TTone noise16;
  noise16.waveform = tgNoise;
  TTone noise8 = noise16;
  noise8.resolution = tg8Bit;
  noise8.quality = tgLoQ;

  const Case cases[] = {
      {"square 8-bit", square50(tg8Bit), square8},
      {"square 16-bit", square50(tg16Bit), square16},
      {"triangle",
       triangle,
       {-32767, -16383, 0, 16383, 32767, 16383, 0, -16383, -32767, -16383, 0, 16383, 32767}},
      {"sawtooth", sawtooth, {-32767, -21844, -10922, 0, 10922, 21844, -32767, -21844, -10922}},
      {"noise 16-bit", noise16, {-30711, 23661, -19491, -14882}},
      {"noise 8-bit", noise8, {9, 220, 52, 70}},
  };
  for (const Case& c : cases) {
    const Bytes image = Built(c.tone);
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      const int got = c.tone.resolution == tg16Bit ? Sample16(image, i) : image[44 + i];
      EXPECT_EQ(got, c.values[i]) << c.name << " at " << i;
    }
    EXPECT_EQ(Built(c.tone), image) << c.name << ": the same on every synthesis";
  }
}

TEST(Synthesis, NoiseSeedIsSetForTheSynthesisAndPutBack) {
  NoiseSeed() = 12345;
  const std::uint32_t next = [] {
    const std::uint32_t keep = NoiseSeed();
    const std::uint32_t v = NoiseDraw(1000);
    NoiseSeed() = keep;
    return v;
  }();
  TTone noise;
  noise.waveform = tgNoise;
  const Bytes first = Built(noise);
  EXPECT_EQ(NoiseSeed(), 12345u);
  EXPECT_EQ(NoiseDraw(1000), next);
  NoiseSeed() = 99;
  EXPECT_EQ(Built(noise), first);
  EXPECT_EQ(NoiseSeed(), 99u);
}

TEST(Synthesis, NoiseDrawIsTheHighHalfOfTheProduct) {
  NoiseSeed() = 1;
  EXPECT_EQ(NoiseDraw(65535), 2056u);  // s = 134775814
  EXPECT_EQ(NoiseSeed(), 134775814u);
  NoiseSeed() = 0xFFFFFFFF;
  EXPECT_EQ(NoiseDraw(0xFFFFFFFF), static_cast<std::uint32_t>(
                                       (std::uint64_t{0xFFFFFFFFu * 134775813u + 1u} * 0xFFFFFFFFu) >> 32));
  EXPECT_EQ(NoiseDraw(0), 0u);
}

TEST(Synthesis, SharesOverOneHundredAreRescaled) {
  TTone over;
  over.multiplier = false;
  over.partials = {{0, 60, 1000, tgSine}, {1, 60, 3000, tgSquare}, {2, 30, 5000, tgTriangle}};
  TTone scaled = over;
  scaled.partials = {{0, 40, 1000, tgSine}, {1, 40, 3000, tgSquare}, {2, 20, 5000, tgTriangle}};
  const Bytes image = Built(over);
  EXPECT_EQ(image, Built(scaled));
  TToneGen t(nullptr);
  Configure(t, over);
  EXPECT_EQ(image, Reference(t));
}

TEST(Synthesis, EightBitVoicesWrapAround) {
  TTone tone;
  tone.resolution = tg8Bit;
  tone.quality = tgLoQ;
  tone.multiplier = false;
  for (int i = 0; i < 5; ++i) tone.partials.push_back({i, 20, 1000, tgSquare});
  const Bytes image = Built(tone);
  for (int f = 0; f < 22; ++f) EXPECT_EQ(image[44 + f], 254) << f;        // 5 x -26 from 128
  for (int f = 22; f < 44; ++f) EXPECT_EQ(image[44 + f], 253) << f;       // 5 x 25 from 128
}

// A negative partial amplitude (silent itself) lifts the fundamental to 140:
// its minimum -45873.8 wraps rather than saturates.
TEST(Synthesis, SixteenBitSamplesWrapAround) {
  TTone tone;
  tone.frequency = 1000;
  tone.waveform = tgSquare;
  tone.quality = tgLoQ;
  tone.partials = {{0, -40, 1.0f, tgSine}};
  const Bytes image = Built(tone);
  EXPECT_EQ(Sample16(image, 0), static_cast<std::int16_t>(-45873 + 65536));
  EXPECT_EQ(Sample16(image, 22), static_cast<std::int16_t>(45873 - 65536));
}

TEST(Synthesis, OddDataSizeReachesIntoTheSlack) {
  TTone tone;
  tone.duration = 15;
  tone.quality = tgLoQ;
  TToneGen t(nullptr);
  Configure(t, tone);
  ASSERT_TRUE(t.Prepare());
  const Bytes image = Image(t);
  ASSERT_EQ(image.size(), 1323u + 76u);
  EXPECT_EQ(Word(image, 40, 4), 1323u);
  EXPECT_EQ(image, Reference(t));
  // Frame 661 starts at data byte 1322: its high byte is the first slack byte.
  const auto last = static_cast<std::int16_t>(Word(image, 44 + 1322, 2));
  EXPECT_NE(last, 0);
  for (std::size_t i = 44 + 1324; i < image.size(); ++i) EXPECT_EQ(image[i], 0) << i;
}

TEST(Synthesis, MultipliedPartialFrequenciesAreClamped) {
  auto alone = [](std::int16_t frequency) {
    TTone t;
    t.frequency = frequency;
    return Built(t);
  };
  TTone high;
  high.frequency = 20000;
  high.partials = {{3, 100, 4.0f, tgSine}};
  EXPECT_EQ(Built(high), alone(20000));
  TTone low;
  low.partials = {{0, 100, 0.001f, tgSine}};
  EXPECT_EQ(Built(low), alone(20));
  low.partials = {{0, 100, 0.0f, tgSine}};  // a multiplier of 0 still sounds, at 20 Hz
  EXPECT_EQ(Built(low), alone(20));
  low.partials = {{0, 100, 1e30f, tgSine}};
  EXPECT_EQ(Built(low), alone(20000));
}

TEST(Synthesis, ClampedPartialShowsTheRangeMessageOnlyAtDesignTime) {
  std::vector<std::string> shown;
  platform::SetMessageBoxHandler(
      [&](const std::string& text, const std::string&, platform::MessageIcon) { shown.push_back(text); });
  TToneGen t(nullptr);
  t.SetAMParameter(tgAMLevel2, 0, 100.0f, tgSine);  // silent, but its frequency is still worked out
  t.Prepare();
  EXPECT_TRUE(shown.empty());
  t.SetDesigning(true);
  t.Prepare();
  EXPECT_EQ(shown, std::vector<std::string>{"Value must be between 20 and 20000"});
  t.SetDesigning(false);
  platform::SetMessageBoxHandler({});
}

TEST(Synthesis, AbsolutePartialsOutsideSixteenBitsAreSilent) {
  TTone silent;
  silent.multiplier = false;
  silent.partials = {{0, 100, 40000.0f, tgSine}, {1, 0, 440, tgSine}};
  TTone zero = silent;
  zero.partials = {{0, 100, 0.0f, tgSine}};
  const Bytes image = Built(silent);
  EXPECT_EQ(image, Built(zero));
  for (std::size_t i = 44; i < image.size(); ++i) ASSERT_EQ(image[i], 0) << i;
}

TEST(Synthesis, FlagsAfterSynthesis) {
  TToneGen t(nullptr);
  ASSERT_TRUE(t.Prepare());
  EXPECT_FALSE(t.WaveChanged());
  EXPECT_TRUE(t.EnvelopeChanged());
  EXPECT_FALSE(t.EnvelopeApplied());
  ASSERT_TRUE(t.PrepareADSR());
  EXPECT_FALSE(t.WaveChanged());
  EXPECT_FALSE(t.EnvelopeChanged());
  EXPECT_TRUE(t.EnvelopeApplied());
}

TEST(Synthesis, StopsThePlayerBeforeReplacingTheImage) {
  platform::ScopedCapturePlayer player;
  TToneGen t(nullptr);
  t.SetLoop(true);
  t.Play();
  const bool idle = t.Idle();
  player.requests.clear();
  ASSERT_TRUE(t.Prepare());
  ASSERT_EQ(player.requests.size(), 1u);
  EXPECT_TRUE(player.requests[0].IsStop());
  EXPECT_EQ(t.Idle(), idle);  // the synthesis leaves Idle alone
}

TEST(Synthesis, AllocationFailureLeavesNoImageAndTheFlags) {
  TToneGen t(nullptr);
  ASSERT_TRUE(t.PrepareADSR());
  t.SetFrequency(1000);
  NoiseSeed() = 777;
  for (int which : {1, 2}) {  // the image, then the period table
    gFailAllocationIn = which;
    EXPECT_FALSE(t.Prepare()) << which;
    gFailAllocationIn = 0;
    EXPECT_EQ(t.GetDataBuffer(), nullptr);
    EXPECT_EQ(t.WaveImageSize(), 0);
    EXPECT_TRUE(t.WaveChanged());
    EXPECT_FALSE(t.EnvelopeChanged());
    EXPECT_TRUE(t.EnvelopeApplied());
    EXPECT_EQ(NoiseSeed(), 777u);
  }
  EXPECT_TRUE(t.Prepare());
  EXPECT_NE(t.GetDataBuffer(), nullptr);
}

// A play whose synthesis fails only stops the player and applies the volume;
// the next play tries again.
TEST(Synthesis, FailedSynthesisInsideAPlay) {
  platform::ScopedCapturePlayer player;
  TToneGen t(nullptr);
  for (bool adsr : {false, true}) {
    t.SetFrequency(880);
    player.requests.clear();
    player.volumeWrites.clear();
    gFailAllocationIn = 1;
    adsr ? t.PlayADSR() : t.Play();
    gFailAllocationIn = 0;
    EXPECT_TRUE(player.Plays().empty());
    EXPECT_FALSE(player.requests.empty());
    EXPECT_EQ(player.volumeWrites.size(), 1u);
    EXPECT_EQ(t.GetDataBuffer(), nullptr);
    EXPECT_TRUE(t.WaveChanged());
    adsr ? t.PlayADSR() : t.Play();
    ASSERT_EQ(player.Plays().size(), 1u);
    EXPECT_EQ(player.Plays()[0].image, Image(t));
    EXPECT_EQ(t.EnvelopeApplied(), adsr);
  }
}

// --- The fast path against the per-frame definition ------------------------

TEST(SynthesisReference, EveryWaveformFormatAndFrequency) {
  const TTGWave waves[] = {tgSine, tgSquare, tgTriangle, tgSawtooth, tgNoise};
  const std::int16_t frequencies[] = {20, 21, 440, 997, 1000, 12000, 15000, 16000, 19999, 20000};
  for (TTGWave wave : waves)
    for (TTGResolution resolution : {tg16Bit, tg8Bit})
      for (TTGQuality quality : {tgHiQ, tgLoQ})
        for (bool stereo : {false, true})
          for (std::int16_t frequency : frequencies) {
            TToneGen t(nullptr);
            Configure(t, {frequency, 57, wave, resolution, quality, stereo, true, {}});
            ASSERT_TRUE(t.Prepare());
            ASSERT_EQ(Image(t), Reference(t))
                << "wave " << int(wave) << " bits " << int(resolution) << " quality " << int(quality)
                << " stereo " << stereo << " frequency " << frequency;
          }
}

TEST(SynthesisReference, PartialMixes) {
  const std::vector<std::vector<TPartial>> mixes = {
      {{0, 10, 1.5f, tgSine}, {1, 10, 2.0f, tgSquare}, {2, 10, 2.5f, tgTriangle},
       {3, 10, 3.0f, tgSawtooth}, {4, 10, 3.5f, tgNoise}, {5, 10, 4.0f, tgSine},
       {6, 10, 0.25f, tgSquare}, {7, 10, 7.3f, tgTriangle}},
      {{0, 30, 0.5f, tgNoise}, {1, 45, 1.25f, tgSine}, {2, 40, 3.0f, tgSquare}},  // sum over 100
      {{0, 51, 1.5f, tgSquare}, {1, 50, 2.0f, tgSquare}},                         // sum 101
      {{0, 100, 2.0f, tgNoise}, {1, 0, 3.0f, tgSine}},                           // noise first
      {{0, 20, 5.0f, tgSquare}, {1, 20, 5.0f, tgSquare}, {2, 20, 5.0f, tgSquare},
       {3, 20, 5.0f, tgSquare}, {4, 25, 5.0f, tgSquare}},
      {{0, -40, 2.0f, tgSine}, {1, 30, 3.0f, tgSawtooth}},                       // fundamental over 100
  };
  const std::vector<std::vector<TPartial>> absolute = {
      {{0, 25, 29401.0f, tgTriangle}, {1, 25, 32767.0f, tgSawtooth}, {2, 25, 19.0f, tgSine},
       {3, 20, 1.0f, tgSquare}},
      {{0, 50, 22050.0f, tgSquare}, {1, 40, 44100.0f, tgSine}, {2, 10, 12345.6f, tgTriangle}},
      {{0, 100, 3.0f, tgSawtooth}},
  };
  auto check = [](const std::vector<TPartial>& partials, bool multiplier) {
    for (TTGResolution resolution : {tg16Bit, tg8Bit})
      for (TTGQuality quality : {tgHiQ, tgLoQ})
        for (bool stereo : {false, true})
          for (std::int16_t duration : {15, 333}) {
            TToneGen t(nullptr);
            Configure(t, {4321, duration, tgSawtooth, resolution, quality, stereo, multiplier, partials});
            ASSERT_TRUE(t.Prepare());
            ASSERT_EQ(Image(t), Reference(t)) << "bits " << int(resolution) << " quality "
                                              << int(quality) << " stereo " << stereo
                                              << " duration " << duration;
          }
  };
  for (const auto& mix : mixes) check(mix, true);
  for (const auto& mix : absolute) check(mix, false);
}

TEST(SynthesisReference, OddDurationsAndTheLongestImage) {
  for (std::int16_t duration : {10, 11, 13, 15, 17, 999}) {
    for (TTGWave wave : {tgSine, tgTriangle, tgNoise}) {
      TToneGen t(nullptr);
      Configure(t, {440, duration, wave, tg16Bit, tgLoQ, false, true, {{2, 30, 1.5f, tgSquare}}});
      ASSERT_TRUE(t.Prepare());
      ASSERT_EQ(Image(t), Reference(t)) << duration << " " << int(wave);
    }
  }
  // Tens of thousands of periods: period lengths must not drift.
  TToneGen t(nullptr);
  Configure(t, {15000, 32767, tgSine, tg16Bit, tgHiQ, true, true, {{0, 20, 0.33f, tgSawtooth}}});
  ASSERT_TRUE(t.Prepare());
  EXPECT_EQ(t.WaveImageSize(), 12582528 + 76);
  EXPECT_TRUE(Image(t) == Reference(t));
}

}  // namespace
