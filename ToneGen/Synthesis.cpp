// TToneGen: synthesis of the WAV image (header, voices, mixing).
//
// Every voice but noise repeats period by period: each period starts again at
// frame index 0 (the sine at phase 0, the other shapes at their minimum), and a
// frame's value depends only on its index within the period. So one table of a
// period's samples, built once per voice, serves every period; a period one
// frame longer uses one more entry of the same table. Periods follow the real
// period without drift, so their lengths are recomputed from it each time.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <type_traits>

#include "ToneGen/ToneGen.h"
#include "platform/SoundPlayer.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

std::uint32_t gNoiseSeed = 0;

constexpr std::size_t kHeaderSize = 44;
constexpr std::size_t kSlackSize = 32;  // the last frame written may reach into it
constexpr std::int32_t kVoiceCount = 1 + kPartialCount;

void PutLE(std::uint8_t* at, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

struct TVoice {
  std::int32_t amplitude;
  std::int32_t frequency;
  TTGWave waveform;
};

struct TFormat {
  bool sixteenBit;
  std::size_t frameSize;  // bytes per frame, all channels
  std::uint8_t fill;      // silence as a byte: 0 for 16-bit, 128 for 8-bit
  double rate;
};

// A voice's shape, set up once; all values are doubles, as the image is
// compared byte for byte with what the per-frame definition gives.
struct TShape {
  TTGWave waveform;
  double span;
  double minimum;
  double samplesPerPeriod;
  double step;
  std::int64_t periodLength;
  std::int64_t halfLength;
};

TShape MakeShape(const TVoice& voice, const TFormat& format) {
  TShape s{};
  s.waveform = voice.waveform;
  const std::int64_t a = voice.amplitude;
  s.span = static_cast<double>(a * (format.sixteenBit ? 65534 : 254)) / 100.0;
  s.minimum = static_cast<double>(a * (format.sixteenBit ? -32767 : -127)) / 100.0;
  s.samplesPerPeriod = format.rate / voice.frequency;
  s.periodLength = static_cast<std::int64_t>(s.samplesPerPeriod);
  s.halfLength = static_cast<std::int64_t>(s.samplesPerPeriod + 0.5) / 2;
  switch (s.waveform) {
    case tgSine:
      // The first period's integer length sets the step for the whole voice.
      s.step = 2.0 * std::numbers::pi / static_cast<double>(s.periodLength);
      break;
    case tgSquare:
      s.span = s.span / 2;
      break;
    case tgTriangle:
      // Only an absolute frequency near the sample rate leaves no first half;
      // the level then stays at the minimum.
      s.step = s.halfLength > 0 ? s.span / static_cast<double>(s.halfLength) : 0.0;
      break;
    case tgSawtooth:
      s.step = s.span / static_cast<double>(s.periodLength);
      break;
    default:
      break;
  }
  return s;
}

// What adding the value v does to a sample: 16-bit adds trunc(v); 8-bit adds
// trunc(v + 128) - 128, so a negative fraction is rounded down there.
std::uint16_t Delta(double v, bool sixteenBit) {
  if (sixteenBit) return static_cast<std::uint16_t>(static_cast<std::int64_t>(v));
  return static_cast<std::uint16_t>(static_cast<std::int64_t>(v + 128.0) - 128);
}

// Stores one sample value into every channel of a frame.
inline void StoreFrame(std::uint8_t* at, std::uint16_t value, const TFormat& format) {
  if (format.sixteenBit) {
    for (std::size_t c = 0; c < format.frameSize; c += 2) std::memcpy(at + c, &value, 2);
  } else {
    for (std::size_t c = 0; c < format.frameSize; ++c) at[c] = static_cast<std::uint8_t>(value);
  }
}

// Adds to the frame's first sample, wrapping, and copies the sum into the
// other channel: both channels always hold the same value.
inline void AddFrame(std::uint8_t* at, std::uint16_t delta, const TFormat& format) {
  std::uint16_t old = at[0];
  if (format.sixteenBit) std::memcpy(&old, at, 2);
  StoreFrame(at, static_cast<std::uint16_t>(old + delta), format);
}

// Fills the period table with frame j of every period, laid out as whole
// frames: the change to each sample, or, for a voice stored over silence, the
// sample itself.
template <bool Store>
void BuildPeriod(const TShape& s, const TFormat& format, std::uint8_t* table, std::int64_t frames) {
  const std::uint16_t base = Store ? format.fill : 0;
  double level = s.minimum;
  for (std::int64_t j = 0; j < frames; ++j) {
    double v = 0;
    switch (s.waveform) {
      case tgSine:
        v = std::trunc(std::sin(static_cast<double>(j) * s.step) / 2 * s.span);
        break;
      case tgSquare:
        v = j < s.halfLength ? s.minimum : s.span;
        break;
      case tgTriangle:
        v = std::trunc(level);
        if (j < s.halfLength) {
          level = level + s.step;
        } else {
          level = level - s.step;
          if (level < s.minimum) level = s.minimum;
        }
        break;
      default:  // tgSawtooth
        v = std::trunc(level);
        level = level + s.step;
        break;
    }
    StoreFrame(table + j * format.frameSize,
               static_cast<std::uint16_t>(base + Delta(v, format.sixteenBit)), format);
  }
}

// Adds bytes of src to dst lane by lane, wrapping: 16-bit samples modulo 2^16,
// 8-bit ones modulo 2^8.
using TBytes16 = std::uint8_t __attribute__((vector_size(16)));
using TWords16 = std::uint16_t __attribute__((vector_size(16)));

template <typename Lane>
void AddLanes(std::uint8_t* dst, const std::uint8_t* src, std::size_t bytes) {
  using Vector = std::conditional_t<sizeof(Lane) == 1, TBytes16, TWords16>;
  std::size_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    Vector a;
    Vector b;
    std::memcpy(&a, dst + i, 16);
    std::memcpy(&b, src + i, 16);
    a += b;
    std::memcpy(dst + i, &a, 16);
  }
  for (; i < bytes; i += sizeof(Lane)) {
    Lane a;
    Lane b;
    std::memcpy(&a, dst + i, sizeof(Lane));
    std::memcpy(&b, src + i, sizeof(Lane));
    a = static_cast<Lane>(a + b);
    std::memcpy(dst + i, &a, sizeof(Lane));
  }
}

// Lays a periodic voice over frames [0, frames) of data, one period at a time.
// Period k (from 1) ends just before frame trunc(k * P), P the real period, so
// its length is trunc(k * P - trunc((k - 1) * P)): P or P + 1 truncated (P lies
// at least 1/32767 from an integer unless it is one, far more than the
// rounding of k * P), which the table covers.
//
// A stored voice may write a whole padded table at every period start: the next
// period overwrites what lies beyond, and the caller refills the slack; room
// is the number of bytes from data that may be written.
template <bool Store>
void LayPeriodicVoice(const TShape& s, const TFormat& format, const std::uint8_t* table,
                      std::size_t tableBytes, std::uint8_t* data, std::int64_t frames,
                      std::size_t room) {
  const std::size_t fs = format.frameSize;
  const double p = s.samplesPerPeriod;
  std::int64_t start = 0;
  std::int64_t length = s.periodLength;
  for (std::int64_t k = 1; start < frames; ++k) {
    const std::int64_t count = std::min(length, frames - start);
    std::uint8_t* at = data + static_cast<std::size_t>(start) * fs;
    const std::size_t bytes = static_cast<std::size_t>(count) * fs;
    if (Store) {
      if (static_cast<std::size_t>(start) * fs + tableBytes > room)
        std::memcpy(at, table, bytes);
      else if (tableBytes == 32)  // short periods: a copy of known size is inlined
        std::memcpy(at, table, 32);
      else
        std::memcpy(at, table, tableBytes);
    } else if (format.sixteenBit) {
      AddLanes<std::uint16_t>(at, table, bytes);
    } else {
      AddLanes<std::uint8_t>(at, table, bytes);
    }
    start += length;
    const double end = static_cast<double>(k + 1) * p;
    const double previousEnd = std::trunc(static_cast<double>(k) * p);
    length = static_cast<std::int64_t>(end - previousEnd);
  }
}

template <bool Store>
void LayNoiseVoice(const TShape& s, const TFormat& format, std::uint8_t* data, std::int64_t frames) {
  const auto range = static_cast<std::uint32_t>(static_cast<std::int64_t>(s.span + 1.0));
  for (std::int64_t f = 0; f < frames; ++f) {
    const double v = NoiseDraw(range) + s.minimum;
    std::uint8_t* at = data + static_cast<std::size_t>(f) * format.frameSize;
    if (Store)
      StoreFrame(at, static_cast<std::uint16_t>(format.fill + Delta(v, format.sixteenBit)), format);
    else
      AddFrame(at, Delta(v, format.sixteenBit), format);
  }
}

bool Periodic(TTGWave waveform) {
  return waveform == tgSine || waveform == tgSquare || waveform == tgTriangle ||
         waveform == tgSawtooth;
}

// Frames in the longest period, padded for the whole-table copy.
std::size_t TableBytes(const TShape& s, const TFormat& format) {
  if (!Periodic(s.waveform)) return 0;
  const std::size_t bytes = static_cast<std::size_t>(s.periodLength + 1) * format.frameSize;
  return (bytes + 31) / 32 * 32;
}

// A long image is written once from end to end, straight after allocation.
// Its pages are asked for up front, as huge pages where the system allows:
// one call instead of a fault per page, which matters most on virtualised
// hosts where every first touch of a page traps to the host (about 75 ms for
// the 12.6 MB of the longest image on such a machine, about 20 ms advised).
// Only advice: where it is refused the pages come one fault at a time as usual.
void AdviseLargeBlock(std::uint8_t* block, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE) && defined(MADV_POPULATE_WRITE)
  constexpr std::size_t kLarge = std::size_t{4} << 20;
  if (size < kLarge) return;  // small blocks come from the heap, already touched
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + size) / page * page;
  ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  ::madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)block;
  (void)size;
#endif
}

// The truncated product of a frequency and a multiplier, held within 32 bits
// so that any multiplier, however large, converts safely; NaN counts as 0.
std::int64_t TruncSaturated(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<std::int64_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

}  // namespace

std::uint32_t& NoiseSeed() { return gNoiseSeed; }

std::uint32_t NoiseDraw(std::uint32_t range) {
  gNoiseSeed = gNoiseSeed * 134775813u + 1u;
  return static_cast<std::uint32_t>((std::uint64_t{gNoiseSeed} * range) >> 32);
}

void WriteWaveHeader(bool stereo, bool sixteenBit, bool highRate, TWaveHeader& header,
                     std::uint32_t dataSize) {
  const std::uint32_t channels = stereo ? 2 : 1;
  const std::uint32_t bits = sixteenBit ? 16 : 8;
  const std::uint32_t rate = highRate ? 96000 : 44100;
  std::uint8_t* h = header.bytes.data();
  std::memcpy(h + 0, "RIFF", 4);
  PutLE(h + 4, dataSize + 36, 4);
  std::memcpy(h + 8, "WAVE", 4);
  std::memcpy(h + 12, "fmt ", 4);
  PutLE(h + 16, 16, 4);
  PutLE(h + 20, 1, 2);
  PutLE(h + 22, channels, 2);
  PutLE(h + 24, rate, 4);
  PutLE(h + 28, channels * rate * (bits / 8), 4);
  PutLE(h + 32, (bits / 8) * channels, 2);
  PutLE(h + 34, bits, 2);
  std::memcpy(h + 36, "data", 4);
  PutLE(h + 40, dataSize, 4);
}

bool TToneGen::BuildWave(bool applyEnvelope) {
  // Every synthesis draws the same noise; other users of the generator keep
  // their sequence.
  struct TSeedKeeper {
    std::uint32_t saved = NoiseSeed();
    ~TSeedKeeper() { NoiseSeed() = saved; }
  } keeper;
  NoiseSeed() = 1;

  const bool sixteenBit = FResolution == tg16Bit;
  const std::int64_t bytesPerSample = sixteenBit ? 2 : 1;
  const std::int64_t samplesPer10ms = FQuality == tgHiQ ? 960 : 441;
  const TFormat format{sixteenBit, static_cast<std::size_t>(bytesPerSample * (FStereo ? 2 : 1)),
                       static_cast<std::uint8_t>(sixteenBit ? 0 : 128),
                       static_cast<double>(100 * samplesPer10ms)};
  std::int64_t dataSize = bytesPerSample * FDuration * samplesPer10ms / 10;
  if (FStereo) dataSize *= 2;

  TWaveHeader header;
  WriteWaveHeader(FStereo, sixteenBit, FQuality == tgHiQ, header,
                  static_cast<std::uint32_t>(dataSize));

  // The player may still read the old image.
  platform::SystemSoundPlayer().PlaySound({}, 0);
  FreeWaveImage();
  if (dataSize <= 0) return false;

  // Voices: the fundamental, then the partials, with every frequency worked
  // out before a silent voice is dropped.
  std::int32_t sum = 0;
  for (std::int16_t a : FPartialAmplitude) sum += a;
  TVoice voices[kVoiceCount];
  std::int32_t voiceCount = 0;
  voices[voiceCount++] = {100 - sum, FFrequency, FWaveform};
  for (int i = 0; i < kPartialCount; ++i) {
    std::int32_t amplitude = FPartialAmplitude[i];
    if (sum > 100) amplitude = amplitude * 100 / sum;
    std::int32_t frequency;
    if (FAMUseMultiplier) {
      const std::int64_t product = TruncSaturated(static_cast<double>(FFrequency) *
                                                  static_cast<double>(FPartialFrequency[i]));
      frequency = CheckRange(20, 20000,
                             static_cast<std::int16_t>(std::clamp<std::int64_t>(product, -32768, 32767)));
    } else {
      // An absolute frequency is a 16-bit signed number; those that do not
      // fit (32768 Hz and above) cannot sound and are dropped, not wrapped.
      const std::int64_t hz = TruncSaturated(FPartialFrequency[i]);
      frequency = hz > 32767 ? 0 : static_cast<std::int32_t>(hz);
    }
    voices[voiceCount++] = {amplitude, frequency, FPartialWaveform[i]};
  }
  TShape shapes[kVoiceCount];
  std::int32_t shapeCount = 0;
  std::size_t tableBytes = 0;
  for (const TVoice& v : voices) {
    if (v.amplitude <= 0 || v.frequency <= 0) continue;
    shapes[shapeCount] = MakeShape(v, format);
    tableBytes = std::max(tableBytes, TableBytes(shapes[shapeCount], format));
    ++shapeCount;
  }

  const auto imageSize = static_cast<std::size_t>(dataSize) + kHeaderSize + kSlackSize;
  std::unique_ptr<std::uint8_t[]> image(new (std::nothrow) std::uint8_t[imageSize]);
  std::unique_ptr<std::uint8_t[]> table(tableBytes ? new (std::nothrow) std::uint8_t[tableBytes]
                                                   : nullptr);
  if (!image || (tableBytes && !table)) return false;
  AdviseLargeBlock(image.get(), imageSize);

  std::uint8_t* data = image.get() + kHeaderSize;
  const std::size_t fs = format.frameSize;
  const auto frames = static_cast<std::int64_t>((static_cast<std::size_t>(dataSize) + fs - 1) / fs);
  const std::size_t written = static_cast<std::size_t>(frames) * fs;
  const std::size_t room = static_cast<std::size_t>(dataSize) + kSlackSize;

  // The first voice is stored over silence rather than added to it (the same
  // bytes, one pass fewer); only what it leaves is filled.
  for (std::int32_t v = 0; v < shapeCount; ++v) {
    const TShape& s = shapes[v];
    const bool first = v == 0;
    if (Periodic(s.waveform)) {
      const std::int64_t tableFrames = s.periodLength + 1;
      if (first) {
        const std::size_t padded = TableBytes(s, format);
        const std::size_t used = static_cast<std::size_t>(tableFrames) * fs;
        BuildPeriod<true>(s, format, table.get(), tableFrames);
        std::memset(table.get() + used, format.fill, padded - used);
        LayPeriodicVoice<true>(s, format, table.get(), padded, data, frames, room);
      } else {
        BuildPeriod<false>(s, format, table.get(), tableFrames);
        LayPeriodicVoice<false>(s, format, table.get(), 0, data, frames, room);
      }
    } else if (first) {
      LayNoiseVoice<true>(s, format, data, frames);
    } else {
      LayNoiseVoice<false>(s, format, data, frames);
    }
  }
  const std::size_t filledFrom = shapeCount > 0 ? written : 0;
  std::memset(data + filledFrom, format.fill, room - filledFrom);
  std::memcpy(image.get(), header.bytes.data(), kHeaderSize);

  FWaveImage = image.release();
  FWaveImageSize = static_cast<std::int32_t>(imageSize);
  FEnvelopeChanged = true;
  FWaveChanged = false;
  FEnvelopeApplied = false;
  if (applyEnvelope) ApplyEnvelope(data, static_cast<std::int32_t>(dataSize), FStereo);
  return true;
}
