#include "SoundPlayer.h"

namespace platform {
namespace {

class SilentPlayer final : public SoundPlayer {
 public:
  bool PlaySound(std::span<const std::uint8_t>, std::uint32_t) override { return false; }
  std::uint32_t DeviceCount() override { return 0; }
  bool GetDevCaps(std::uint32_t, std::uint32_t&) override { return false; }
  bool GetVolume(std::uint32_t, std::uint32_t&) override { return false; }
  bool SetVolume(std::uint32_t, std::uint32_t) override { return false; }
};

SilentPlayer silentPlayer;
SoundPlayer* installed = &silentPlayer;

}  // namespace

SoundPlayer& SystemSoundPlayer() { return *installed; }

SoundPlayer* SetSystemSoundPlayer(SoundPlayer* player) {
  SoundPlayer* before = installed == &silentPlayer ? nullptr : installed;
  installed = player != nullptr ? player : &silentPlayer;
  return before;
}

}  // namespace platform
