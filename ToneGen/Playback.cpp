// TToneGen: playing the image, the device volume, and writing the image out.
#include <cerrno>
#include <fcntl.h>
#include <span>
#include <unistd.h>

#include "ToneGen/ToneGen.h"
#include "platform/SoundPlayer.h"
#include "platform/WriteAll.h"

void TToneGen::Play() {
  if (FWaveChanged || FEnvelopeApplied) BuildWave(false);
  PlayBuffer();
}

void TToneGen::PlayADSR() {
  if (FWaveChanged || FEnvelopeChanged) BuildWave(true);
  PlayBuffer();
}

// The stop request names no sound, so it silences whatever this process plays.
void TToneGen::Stop() {
  platform::SystemSoundPlayer().PlaySound({}, 0);
  FIdle = true;
}

bool TToneGen::Prepare() {
  ApplyVolume();
  return BuildWave(false);
}

bool TToneGen::PrepareADSR() {
  ApplyVolume();
  return BuildWave(true);
}

void TToneGen::PresetVolume() { ApplyVolume(); }

void TToneGen::PlayBuffer() {
  FIdle = false;
  Stop();
  ApplyVolume();
  std::uint32_t flags = platform::SND_MEMORY;
  if (FAsync) flags |= platform::SND_ASYNC;
  if (FLoop) flags |= platform::SND_ASYNC | platform::SND_LOOP;  // looping needs asynchrony
  if (FWaveImage != nullptr)
    platform::SystemSoundPlayer().PlaySound(
        std::span<const std::uint8_t>(FWaveImage, static_cast<std::size_t>(FWaveImageSize)), flags);
  // A play that is neither asynchronous nor looping has ended by now.
  FIdle = !FAsync && !FLoop;
}

void TToneGen::ApplyVolume() {
  const std::int32_t left = FLeftVolume * 65535 / 100;
  const std::int32_t right = FRightVolume * 65535 / 100;
  platform::SystemSoundPlayer().SetVolume(
      FDeviceId, static_cast<std::uint32_t>(left) + static_cast<std::uint32_t>(right) * 65536u);
}

std::uint32_t TToneGen::GetDeviceVolume() {
  platform::SoundPlayer& player = platform::SystemSoundPlayer();
  std::uint32_t support = 0;
  const bool knowsCaps = player.GetDevCaps(FDeviceId, support);
  std::uint32_t volume = 0;
  if (!player.GetVolume(FDeviceId, volume)) return 0;
  // A device with one level reports it in the low half; it stands for both
  // channels. When the capabilities cannot be read, the word is taken as it is.
  if (knowsCaps && (support & platform::WAVECAPS_LRVOLUME) == 0) volume += volume << 16;
  return volume;
}

// The whole image, header and slack included. A write that fails, or a close
// that reports a lost write, makes the export fail.
bool TToneGen::ExportFile(const std::string& fileName) const {
  if (FWaveImage == nullptr) return false;
  const int fd = ::open(fileName.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = platform::WriteAll(fd, FWaveImage, static_cast<std::size_t>(FWaveImageSize));
  if (::close(fd) != 0 && errno != EINTR) ok = false;
  return ok;
}
