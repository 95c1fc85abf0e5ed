// One sound being played: reads a WAVE image in place and turns it into the
// device's frames (16-bit native-endian stereo at the device's rate), once or
// repeated without a seam. Runs on the audio thread inside the device callback.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/sdl/Resampler.h"
#include "platform/sdl/WaveImage.h"

namespace platform {

inline constexpr int kDeviceChannels = 2;

class Voice {
 public:
  Voice(const WaveImage& wave, bool loop, int deviceRate);

  // Writes the next frames of the sound to out (frames × 2 samples), silence
  // after its end.
  void Fill(std::int16_t* out, std::size_t frames);

  // The sound has ended: every frame of it has been written by Fill.
  bool Ended() const { return ended_.load(std::memory_order_acquire); }

 private:
  std::size_t Copy(std::int16_t* out, std::size_t frames);
  std::size_t Convert(std::int16_t* out, std::size_t frames);

  const WaveImage wave_;
  const bool loop_;
  const bool direct_;                    // the image is already in the device's format
  std::optional<Resampler> resampler_;  // its rate is not the device's
  // Otherwise the image as stereo levels, with the frames the resampler's
  // kernel reaches beyond either end: silence, or for a loop the other end.
  std::vector<float> levels_;
  std::size_t pad_ = 0;
  std::uint64_t next_ = 0;               // direct: next byte; otherwise next source frame
  std::uint32_t phase_ = 0;              // sub-frame position, in 1 / Up() of a source frame
  std::atomic<bool> ended_{false};
};

// Scales each channel by its level in the volume word (left low 16 bits,
// right high 16); a level of 0xFFFF leaves the samples as they are.
void ApplyVolume(std::int16_t* frames, std::size_t count, std::uint32_t volume);

}  // namespace platform
