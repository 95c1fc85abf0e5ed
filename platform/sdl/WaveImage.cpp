#include "platform/sdl/WaveImage.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr std::size_t kRiffHeaderBytes = 12;  // "RIFF", size, "WAVE"
constexpr std::size_t kChunkHeaderBytes = 8;  // identifier, size
constexpr std::size_t kPcmFormatBytes = 16;
constexpr std::uint16_t kPcmTag = 1;

std::uint32_t Le16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
bool Is(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

}  // namespace

std::optional<WaveImage> ReadWaveImage(std::span<const std::uint8_t> image) {
  if (image.size() < kRiffHeaderBytes || !Is(image.data(), "RIFF") ||
      !Is(image.data() + 8, "WAVE"))
    return std::nullopt;

  // Chunks are walked within the bytes we were given, whatever the RIFF size
  // or a chunk size claims.
  WaveImage wave;
  bool haveFormat = false;
  std::size_t pos = kRiffHeaderBytes;
  while (image.size() - pos >= kChunkHeaderBytes) {
    const std::uint8_t* chunk = image.data() + pos;
    const std::size_t body = pos + kChunkHeaderBytes;
    const std::size_t claimed = Le32(chunk + 4);
    const std::size_t held = std::min(claimed, image.size() - body);
    if (Is(chunk, "fmt ")) {
      if (held < kPcmFormatBytes) return std::nullopt;
      const std::uint8_t* f = image.data() + body;
      wave.channels = static_cast<int>(Le16(f + 2));
      wave.rate = static_cast<int>(Le32(f + 4));
      wave.bits = static_cast<int>(Le16(f + 14));
      const bool known = Le16(f) == kPcmTag && (wave.channels == 1 || wave.channels == 2) &&
                         (wave.bits == 8 || wave.bits == 16) &&
                         (wave.rate == 44100 || wave.rate == 96000) &&
                         static_cast<int>(Le16(f + 12)) == wave.FrameBytes();
      if (!known) return std::nullopt;
      haveFormat = true;
    } else if (Is(chunk, "data")) {
      if (!haveFormat) return std::nullopt;
      // A trailing part of a frame is not a frame: it is never played.
      const std::size_t whole = held - held % wave.FrameBytes();
      if (whole == 0) return std::nullopt;
      wave.data = image.subspan(body, whole);
      return wave;
    }
    if (claimed >= image.size() - body) break;
    pos = body + claimed + (claimed & 1);  // chunks are padded to even sizes
  }
  return std::nullopt;
}

}  // namespace platform
