#include "platform/capture/CapturePlayer.h"

namespace platform {

bool CapturePlayer::PlaySound(std::span<const std::uint8_t> image, std::uint32_t flags) {
  requests.push_back({{image.begin(), image.end()}, flags, volume});
  return devices != 0 && !image.empty();
}

bool CapturePlayer::GetDevCaps(std::uint32_t, std::uint32_t& bits) {
  if (devices == 0) return false;
  bits = support;
  return true;
}

bool CapturePlayer::GetVolume(std::uint32_t, std::uint32_t& word) {
  if (devices == 0) return false;
  word = volume;
  return true;
}

bool CapturePlayer::SetVolume(std::uint32_t, std::uint32_t word) {
  volumeWrites.push_back(word);
  if (devices == 0) return false;
  volume = word;
  return true;
}

std::vector<CapturePlayer::Request> CapturePlayer::Plays() const {
  std::vector<Request> plays;
  for (const Request& r : requests)
    if (!r.IsStop()) plays.push_back(r);
  return plays;
}

}  // namespace platform
