// A sound player that plays nothing and records every request: the flags, a
// copy of the image and the volume word in force at the time. Tests install it
// with SetSystemSoundPlayer (ScopedCapturePlayer does both ends).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/SoundPlayer.h"
#include "platform/ScopedInstall.h"

namespace platform {

class CapturePlayer : public SoundPlayer {
 public:
  struct Request {
    std::vector<std::uint8_t> image;  // empty for a stop request
    std::uint32_t flags = 0;
    std::uint32_t volume = 0;  // the volume word when the request came
    bool IsStop() const { return image.empty(); }
  };

  bool PlaySound(std::span<const std::uint8_t> image, std::uint32_t flags) override;
  std::uint32_t DeviceCount() override { return devices; }
  bool GetDevCaps(std::uint32_t deviceId, std::uint32_t& support) override;
  bool GetVolume(std::uint32_t deviceId, std::uint32_t& volume) override;
  bool SetVolume(std::uint32_t deviceId, std::uint32_t volume) override;

  // What the test sets up.
  std::uint32_t devices = 1;
  std::uint32_t support = WAVECAPS_LRVOLUME;
  std::uint32_t volume = 0xFFFFFFFF;

  // What was asked.
  std::vector<Request> requests;
  std::vector<std::uint32_t> volumeWrites;

  // Requests that carried a sound.
  std::vector<Request> Plays() const;
};

using ScopedCapturePlayer = ScopedInstall<CapturePlayer, SoundPlayer, &SetSystemSoundPlayer>;

}  // namespace platform
