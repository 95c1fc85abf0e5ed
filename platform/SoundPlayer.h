// The system sound player and the wave-out volume, as the tone generator and
// the sound-card test see them. The real player (sdl/) plays on its own audio
// thread; the capture double (capture/) records every request for tests.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

// Play request flags.
inline constexpr std::uint32_t SND_SYNC = 0x0000;
inline constexpr std::uint32_t SND_ASYNC = 0x0001;   // return at once, play in the background
inline constexpr std::uint32_t SND_MEMORY = 0x0004;  // the sound is a WAV image in memory
inline constexpr std::uint32_t SND_LOOP = 0x0008;    // repeat until stopped (with SND_ASYNC)

// Capability bit: the device has separate left and right volume.
inline constexpr std::uint32_t WAVECAPS_LRVOLUME = 0x0008;

class SoundPlayer {
 public:
  virtual ~SoundPlayer() = default;

  // Plays a WAV image from memory. An empty image is the stop request: it
  // silences whatever this process plays and returns once the player no longer
  // reads the old image. Every request first stops what is playing. Without
  // SND_ASYNC the call returns when the sound has ended. The image must stay
  // valid and unchanged until the next request. Returns false when nothing is
  // played (no device, a format the player refuses).
  virtual bool PlaySound(std::span<const std::uint8_t> image, std::uint32_t flags) = 0;

  // Number of wave output devices (0 without an audio driver or device).
  virtual std::uint32_t DeviceCount() = 0;

  // Capability bits of a device (WAVECAPS_*); false when it cannot be asked.
  virtual bool GetDevCaps(std::uint32_t deviceId, std::uint32_t& support) = 0;

  // The device volume word: left level in the low 16 bits, right in the high
  // 16, each 0 (silent) to 0xFFFF (full). It is this program's own output
  // volume, applied to what the player sends; the system mixer is not touched.
  virtual bool GetVolume(std::uint32_t deviceId, std::uint32_t& volume) = 0;
  virtual bool SetVolume(std::uint32_t deviceId, std::uint32_t volume) = 0;
};

// The process-wide player. Until one is installed it is a silent player with no
// device that accepts every request and reports nothing.
SoundPlayer& SystemSoundPlayer();

// Installs the process-wide player (not owned); nullptr puts the silent one back.
// Returns the one that was installed before.
SoundPlayer* SetSystemSoundPlayer(SoundPlayer* player);

}  // namespace platform
