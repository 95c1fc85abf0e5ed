// Rate conversion by band-limited interpolation: a table of windowed-sinc
// kernels, one per fractional source position. Positions themselves are kept
// by the caller in exact integer steps (down source frames per up output
// frames), so the pitch is exact and a looped image has no seam.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class Resampler {
 public:
  Resampler(int fromRate, int toRate);

  // Output frame n lies at source position n × down / up.
  std::uint32_t Up() const { return up_; }
  std::uint32_t Down() const { return down_; }
  // Source frames on each side of the position that a kernel weighs.
  int HalfWidth() const { return halfWidth_; }
  // The 2 × HalfWidth() weights for source frames i − HalfWidth() + 1 ..
  // i + HalfWidth(), for an output at position i + phase / Up().
  const float* Kernel(std::uint32_t phase) const;

 private:
  std::uint32_t up_, down_;
  std::uint32_t phases_;  // kernels in the table: Up(), or fewer for odd rates
  int halfWidth_;
  std::vector<float> table_;
};

}  // namespace platform
