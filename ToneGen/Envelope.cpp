// TToneGen: the attack-hold-decay-sustain-release envelope.
//
// The gains are made in x87 extended precision (64-bit significand): each
// factor is worked out there and stored as a double, and each integer product
// is multiplied by the stored factor there and truncated. Plain doubles differ:
// 1/3 is stored just below a third, and 3000 times it is 999.99... in extended
// precision (999) but rounds up to 1000 in double.
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "ToneGen/Envelope.h"
#include "ToneGen/ToneGen.h"

namespace {

// trunc(a * f), the product rounded to the 64-bit significand. The double
// product p is tried first: when it is not a whole number, no integer lies
// within one double step of it, and the extended product (closer to the exact
// one than that) truncates to the same value. A whole p may hide an exact
// product just below or above it, so the extended product decides. |a| stays
// below 2^53, so it converts exactly.
inline std::int64_t TruncProduct(std::int64_t a, double f) {
  const double p = static_cast<double>(a) * f;
  const auto t = static_cast<std::int64_t>(p);
  if (static_cast<double>(t) != p) return t;
  return static_cast<std::int64_t>(static_cast<long double>(a) * f);
}

// Significant bits of a finite double (0 for zero).
int SignificantBits(double f) {
  const auto bits = std::bit_cast<std::uint64_t>(f);
  const std::uint64_t exponent = bits >> 52 & 0x7FF;
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponent != 0) mantissa |= std::uint64_t{1} << 52;
  if (mantissa == 0) return 0;
  return std::bit_width(mantissa) - std::countr_zero(mantissa);
}

// The product of any |a| <= maxA with f fits a double exactly (f = 0.5, 0.25,
// a level of 75 percent...): both precisions then give it unrounded, and the
// double product alone is enough.
bool ExactInDouble(std::int64_t maxA, double f) {
  return SignificantBits(f) + std::bit_width(static_cast<std::uint64_t>(maxA)) <= 53 &&
         (f == 0 || std::abs(f) >= 0x1p-900);  // far from the subnormals
}

template <bool Exact>
inline std::int64_t Product(std::int64_t a, double f) {
  if constexpr (Exact) return static_cast<std::int64_t>(static_cast<double>(a) * f);
  return TruncProduct(a, f);
}

enum class TGain { Rise, Keep, Fall, Level, Fade };

struct TPhase {
  TGain gain;
  std::int16_t share;
};

template <bool Sixteen, bool Stereo, class Law>
void WalkAs(std::uint8_t* data, std::int64_t first, std::int64_t end, Law law) {
  constexpr std::size_t frameSize = (Sixteen ? 2 : 1) * (Stereo ? 2 : 1);
  std::uint8_t* at = data + first * frameSize;
  for (std::int64_t k = 0; k < end - first; ++k, at += frameSize) {
    std::int64_t v;
    if constexpr (Sixteen) {
      std::int16_t s;
      std::memcpy(&s, at, 2);
      v = law(k, s);
      const auto out = static_cast<std::int16_t>(v);
      std::memcpy(at, &out, 2);
      if constexpr (Stereo) std::memcpy(at + 2, &out, 2);
    } else {
      v = law(k, at[0] - 128);
      at[0] = static_cast<std::uint8_t>(v + 128);
      if constexpr (Stereo) at[1] = at[0];
    }
  }
}

template <class Law>
void Walk(std::uint8_t* data, bool sixteenBit, bool stereo, std::int64_t first, std::int64_t end,
          Law law) {
  if (sixteenBit) {
    if (stereo)
      WalkAs<true, true>(data, first, end, law);
    else
      WalkAs<true, false>(data, first, end, law);
  } else {
    if (stereo)
      WalkAs<false, true>(data, first, end, law);
    else
      WalkAs<false, false>(data, first, end, law);
  }
}

// Walks with the law that make builds for the chosen product: the plain
// double one when every product of the phase is exact, else the checked one.
template <class MakeLaw>
void WalkProducts(std::uint8_t* data, bool sixteenBit, bool stereo, std::int64_t first,
                  std::int64_t end, std::int64_t maxA, double f, MakeLaw make) {
  if (ExactInDouble(maxA, f))
    Walk(data, sixteenBit, stereo, first, end, make(std::true_type{}));
  else
    Walk(data, sixteenBit, stereo, first, end, make(std::false_type{}));
}

}  // namespace

void ShapeEnvelope(std::uint8_t* data, std::int32_t dataSize, bool stereo, bool sixteenBit,
                   const TEnvelopeShares& shares) {
  const std::int64_t frameSize = (sixteenBit ? 2 : 1) * (stereo ? 2 : 1);
  const std::int64_t frames = dataSize / frameSize;

  std::int32_t a = shares.attack;
  std::int32_t h = shares.hold;
  std::int32_t d = shares.decay;
  std::int32_t r = shares.release;
  const std::int32_t total = a + h + d + r;
  if (total > 100) {
    a = a * 100 / total;
    h = h * 100 / total;
    d = d * 100 / total;
    r = 100 - a - h - d;  // the release takes what the truncation lost
  }
  const std::int32_t p = 100 - (a + h + d + r);
  const auto level = static_cast<double>(static_cast<long double>(shares.sustain) / 100);

  const TPhase phases[] = {{TGain::Rise, static_cast<std::int16_t>(a)},
                           {TGain::Keep, static_cast<std::int16_t>(h)},
                           {TGain::Fall, static_cast<std::int16_t>(d)},
                           {TGain::Level, static_cast<std::int16_t>(p)},
                           {TGain::Fade, static_cast<std::int16_t>(r)}};
  std::int64_t first = 0;
  for (const TPhase& phase : phases) {
    if (phase.share == 0) continue;
    std::int64_t n = std::int64_t{phase.share} * dataSize / (100 * frameSize);
    if (phase.gain == TGain::Level && r == 0) n = frames - first;  // runs to the end
    if (phase.gain == TGain::Fade) n = frames - first;
    if (n <= 0 && phase.gain != TGain::Level) continue;

    // Phase frames k = 0..n, those within the data.
    const std::int64_t end = std::min(first + n + 1, frames);
    const std::int64_t maxProduct = (n + 1) * 32768;
    switch (phase.gain) {
      case TGain::Rise: {
        const auto f = static_cast<double>(1.0L / n);
        WalkProducts(data, sixteenBit, stereo, first, end, maxProduct, f, [f](auto exact) {
          return [f](std::int64_t k, std::int32_t s) { return Product<decltype(exact)::value>(k * s, f); };
        });
        break;
      }
      case TGain::Keep:
        // Unchanged, but in stereo the left sample is the one both receive.
        if (stereo) Walk(data, sixteenBit, stereo, first, end, [](std::int64_t, std::int32_t s) {
          return std::int64_t{s};
        });
        break;
      case TGain::Fall: {
        const auto f =
            static_cast<double>((static_cast<long double>(100 - shares.sustain) / n) / 100);
        WalkProducts(data, sixteenBit, stereo, first, end, maxProduct, f, [f](auto exact) {
          return [f](std::int64_t k, std::int32_t s) { return s - Product<decltype(exact)::value>(k * s, f); };
        });
        break;
      }
      case TGain::Level:
        WalkProducts(data, sixteenBit, stereo, first, end, 32768, level, [level](auto exact) {
          return [level](std::int64_t, std::int32_t s) { return Product<decltype(exact)::value>(s, level); };
        });
        break;
      case TGain::Fade: {
        const auto f = static_cast<double>(static_cast<long double>(level) / n);
        WalkProducts(data, sixteenBit, stereo, first, end, maxProduct, f, [f, n](auto exact) {
          return [f, n](std::int64_t k, std::int32_t s) { return Product<decltype(exact)::value>((n - k) * s, f); };
        });
        break;
      }
    }
    first += n + 1;
  }
}

void TToneGen::ApplyEnvelope(std::uint8_t* data, std::int32_t dataSize, bool stereo) {
  ShapeEnvelope(data, dataSize, stereo, FResolution == tg16Bit,
                {FAttack, FHold, FDecay, FSustain, FRelease});
  FEnvelopeChanged = false;
  FWaveChanged = false;
  FEnvelopeApplied = true;
}
