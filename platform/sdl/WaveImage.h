// Reading the format and the sample data out of a PCM WAVE image in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace platform {

// The playable part of a WAVE image: its format and its sample data, cut to
// whole frames and to the bytes the image really holds.
struct WaveImage {
  int channels = 0;  // 1 or 2
  int bits = 0;      // 8 (unsigned) or 16 (signed little-endian)
  int rate = 0;      // 44100 or 96000 frames per second
  std::span<const std::uint8_t> data;

  int FrameBytes() const { return channels * bits / 8; }
  std::size_t Frames() const { return data.size() / FrameBytes(); }
};

// The image's format and data, or nothing when it is not a RIFF/WAVE image of
// a format the player plays (PCM, 1 or 2 channels, 8 or 16 bits, 44100 or
// 96000 Hz) or holds no whole frame.
std::optional<WaveImage> ReadWaveImage(std::span<const std::uint8_t> image);

}  // namespace platform
