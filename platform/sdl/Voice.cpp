#include "platform/sdl/Voice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

constexpr std::size_t kDeviceFrameBytes = kDeviceChannels * sizeof(std::int16_t);

bool InDeviceFormat(const WaveImage& wave, int deviceRate) {
  return wave.channels == kDeviceChannels && wave.bits == 16 && wave.rate == deviceRate &&
         std::endian::native == std::endian::little;
}

std::int16_t ToSample(float x) {
  return static_cast<std::int16_t>(std::clamp(std::lrint(x), -32768L, 32767L));
}

}  // namespace

Voice::Voice(const WaveImage& wave, bool loop, int deviceRate)
    : wave_(wave), loop_(loop), direct_(InDeviceFormat(wave, deviceRate)) {
  if (direct_) return;
  if (wave.rate != deviceRate) {
    resampler_.emplace(wave.rate, deviceRate);
    pad_ = static_cast<std::size_t>(resampler_->HalfWidth());
  }
  const std::size_t total = wave.Frames();
  levels_.resize((total + 2 * pad_) * kDeviceChannels);
  for (std::size_t i = 0; i < total + 2 * pad_; ++i) {
    // Frame i of the padded buffer is frame i - pad_ of the sound.
    const std::size_t frame = (i + total * (pad_ / total + 1) - pad_) % total;
    const bool inside = i >= pad_ && i < total + pad_;
    if (!inside && !loop) continue;
    for (int c = 0; c < kDeviceChannels; ++c) {
      const std::uint8_t* p = wave.data.data() + frame * static_cast<std::size_t>(wave.FrameBytes()) +
                              (wave.channels == 2 ? c * wave.bits / 8 : 0);
      levels_[i * kDeviceChannels + c] =
          wave.bits == 8 ? static_cast<float>((p[0] - 128) * 256)
                         : static_cast<float>(static_cast<std::int16_t>(p[0] | p[1] << 8));
    }
  }
}

void Voice::Fill(std::int16_t* out, std::size_t frames) {
  std::size_t done = 0;
  if (!Ended()) done = direct_ ? Copy(out, frames) : Convert(out, frames);
  std::fill(out + done * kDeviceChannels, out + frames * kDeviceChannels, std::int16_t{0});
}

// The image is in the device's format: its bytes go out as they are, and a
// loop wraps to the first frame within the same callback, so no seam is possible.
std::size_t Voice::Copy(std::int16_t* out, std::size_t frames) {
  const std::size_t want = frames * kDeviceFrameBytes;
  auto* bytes = reinterpret_cast<std::uint8_t*>(out);
  std::size_t done = 0;
  while (done < want) {
    const std::size_t n = std::min<std::size_t>(want - done, wave_.data.size() - next_);
    std::memcpy(bytes + done, wave_.data.data() + next_, n);
    done += n;
    next_ += n;
    if (next_ == wave_.data.size()) {
      if (!loop_) {
        ended_.store(true, std::memory_order_release);
        break;
      }
      next_ = 0;
    }
  }
  return done / kDeviceFrameBytes;
}

// Any other format is converted frame by frame. The source position advances
// in exact integer steps, and a loop reads across its end into its start, so
// the device gets one continuous signal at the right pitch.
std::size_t Voice::Convert(std::int16_t* out, std::size_t frames) {
  const std::size_t total = wave_.Frames();
  for (std::size_t n = 0; n < frames; ++n) {
    if (next_ >= total) {
      ended_.store(true, std::memory_order_release);
      return n;
    }
    float left, right;
    if (resampler_) {
      const float* kernel = resampler_->Kernel(phase_);
      const std::size_t width = 2 * pad_;
      const float* x = &levels_[(next_ + 1) * kDeviceChannels];  // frame next_ - pad_ + 1
      left = right = 0;
      for (std::size_t k = 0; k < width; ++k) {
        left += kernel[k] * x[2 * k];
        right += kernel[k] * x[2 * k + 1];
      }
      phase_ += resampler_->Down();
      next_ += phase_ / resampler_->Up();
      phase_ %= resampler_->Up();
    } else {
      left = levels_[next_ * kDeviceChannels];
      right = levels_[next_ * kDeviceChannels + 1];
      ++next_;
    }
    if (loop_) next_ %= total;
    out[2 * n] = ToSample(left);
    out[2 * n + 1] = ToSample(right);
  }
  return frames;
}

void ApplyVolume(std::int16_t* frames, std::size_t count, std::uint32_t volume) {
  if (volume == 0xFFFFFFFF) return;
  // Levels become gains out of 65536, so 0xFFFF is exactly 1.
  const std::int64_t gain[kDeviceChannels] = {(volume & 0xFFFF) + ((volume & 0xFFFF) >> 15),
                                              (volume >> 16) + (volume >> 31)};
  for (std::size_t i = 0; i < count * kDeviceChannels; ++i)
    frames[i] = static_cast<std::int16_t>(frames[i] * gain[i % kDeviceChannels] >> 16);
}

}  // namespace platform
