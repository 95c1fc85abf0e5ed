#include "platform/sdl/Resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace platform {
namespace {

// Zero crossings of the sinc on each side at the lower of the two rates:
// enough to keep images of the tones well below audibility.
constexpr int kZeroCrossings = 16;
// Pass band edge as a share of the lower rate's Nyquist frequency.
constexpr double kPassBand = 0.92;
// Rates with no small common divisor (not 44100/48000/96000 pairs) share a
// table of this many kernels; the position stays exact, only the kernel's
// sub-frame offset is rounded.
constexpr std::uint32_t kMaxPhases = 1024;

double Blackman(double x) {  // x in -1..1
  return 0.42 + 0.5 * std::cos(std::numbers::pi * x) + 0.08 * std::cos(2 * std::numbers::pi * x);
}

}  // namespace

Resampler::Resampler(int fromRate, int toRate) {
  const int common = std::gcd(fromRate, toRate);
  up_ = static_cast<std::uint32_t>(toRate / common);
  down_ = static_cast<std::uint32_t>(fromRate / common);
  phases_ = std::min(up_, kMaxPhases);
  // Going down in rate, the kernel widens in source frames so that it cuts
  // at the new, lower Nyquist frequency.
  const double scale = std::min(1.0, static_cast<double>(toRate) / fromRate);
  const double cutoff = 0.5 * kPassBand * scale;  // cycles per source frame
  halfWidth_ = static_cast<int>(std::ceil(kZeroCrossings / scale));

  const auto width = static_cast<std::size_t>(2 * halfWidth_);
  table_.resize(phases_ * width);
  for (std::uint32_t p = 0; p < phases_; ++p) {
    float* kernel = &table_[p * width];
    const double offset = static_cast<double>(p) / phases_;
    double sum = 0;
    for (std::size_t k = 0; k < width; ++k) {
      const double t = static_cast<double>(k) - (halfWidth_ - 1) - offset;
      const double x = 2 * cutoff * t;
      const double sinc = x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
      const double w = std::abs(t) >= halfWidth_ ? 0.0 : Blackman(t / halfWidth_);
      kernel[k] = static_cast<float>(sinc * w);
      sum += sinc * w;
    }
    // Every kernel passes a constant level unchanged, so no phase adds ripple.
    for (std::size_t k = 0; k < width; ++k) kernel[k] = static_cast<float>(kernel[k] / sum);
  }
}

const float* Resampler::Kernel(std::uint32_t phase) const {
  const std::uint64_t index = static_cast<std::uint64_t>(phase) * phases_ / up_;
  return &table_[index * static_cast<std::size_t>(2 * halfWidth_)];
}

}  // namespace platform
