#include "platform/sdl/SdlPlayer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>

#include "platform/sdl/Voice.h"
#include "platform/sdl/WaveImage.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kFullVolume = 0xFFFFFFFF;
// Requested device buffer: about 20 ms, a power of two within what every
// backend handles without starving.
constexpr int kBuffersPerSecond = 50;
constexpr int kMinBufferFrames = 512;
constexpr int kMaxBufferFrames = 4096;
// How long a play-once may outlast its sound before we stop waiting for a
// device that has stalled.
constexpr auto kStallAllowance = std::chrono::seconds(1);

Uint16 BufferFrames(int rate) {
  const auto frames = std::bit_ceil(static_cast<unsigned>(rate / kBuffersPerSecond));
  return static_cast<Uint16>(std::clamp<unsigned>(frames, kMinBufferFrames, kMaxBufferFrames));
}

class SdlPlayer final : public SoundPlayer {
 public:
  SdlPlayer() { StartAudio(); }
  ~SdlPlayer() override;
  SdlPlayer(const SdlPlayer&) = delete;
  SdlPlayer& operator=(const SdlPlayer&) = delete;

  bool PlaySound(std::span<const std::uint8_t> image, std::uint32_t flags) override;
  std::uint32_t DeviceCount() override;
  bool GetDevCaps(std::uint32_t deviceId, std::uint32_t& support) override;
  bool GetVolume(std::uint32_t deviceId, std::uint32_t& volume) override;
  bool SetVolume(std::uint32_t deviceId, std::uint32_t volume) override;

 private:
  bool StartAudio();
  bool OpenDevice(int rate);
  void Replace(std::unique_ptr<Voice> voice);
  void WaitUntilPlayed(const Voice& voice, const WaveImage& wave);
  static void Callback(void* self, Uint8* stream, int len);

  bool audio_ = false;         // the audio subsystem is up
  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec spec_{};       // what the device granted
  std::atomic<std::uint32_t> volume_{kFullVolume};

  // Shared with the callback, which runs with the device locked: the voice
  // is only swapped under SDL_LockAudioDevice.
  std::unique_ptr<Voice> voice_;
  std::atomic<std::uint64_t> callbacks_{0};  // callbacks begun so far
  std::atomic<std::uint64_t> endedIn_{0};    // the callback in which the voice ended
};

SdlPlayer::~SdlPlayer() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // joins the audio thread
  voice_.reset();
  if (audio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlPlayer::StartAudio() {
  if (!audio_) {
    // Otherwise SDL takes over SIGINT and SIGTERM and the program ignores kill.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    audio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  }
  return audio_;
}

// Opens the default device at the first play and again after it was lost;
// while it works it stays open, whatever the format of later images.
bool SdlPlayer::OpenDevice(int rate) {
  if (!StartAudio()) return false;
  // Nothing reads SDL's events here, so they are dropped before they pile
  // up; a lost device shows in its status instead.
  SDL_FlushEvents(SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED);
  if (device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (device_ != 0) return true;

  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = kDeviceChannels;
  want.samples = BufferFrames(rate);
  want.callback = &SdlPlayer::Callback;
  want.userdata = this;
  // A device that runs at another rate gets the image resampled by Voice
  // (SDL's own resampler drops fractions of a frame at every block, which
  // would click at a steady rate); the sample format and channel count SDL
  // converts for us if it must, which is exact.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &spec_,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ == 0) return false;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlPlayer::Callback(void* self, Uint8* stream, int len) {
  auto& player = *static_cast<SdlPlayer*>(self);
  const std::uint64_t now = player.callbacks_.fetch_add(1, std::memory_order_acq_rel) + 1;
  auto* frames = reinterpret_cast<std::int16_t*>(stream);
  const std::size_t count = static_cast<std::size_t>(len) / (kDeviceChannels * sizeof(std::int16_t));
  if (player.voice_ == nullptr) {
    std::memset(stream, 0, static_cast<std::size_t>(len));
    return;
  }
  player.voice_->Fill(frames, count);
  ApplyVolume(frames, count, player.volume_.load(std::memory_order_relaxed));
  if (player.voice_->Ended() && player.endedIn_.load(std::memory_order_relaxed) == 0)
    player.endedIn_.store(now, std::memory_order_release);
}

// Puts a voice in the callback's hands (none: silence). Once this returns
// the callback no longer reads the old voice's image; the old voice is freed
// outside the lock, so the callback never waits for that.
void SdlPlayer::Replace(std::unique_ptr<Voice> voice) {
  if (device_ != 0) SDL_LockAudioDevice(device_);
  voice_.swap(voice);
  endedIn_.store(0, std::memory_order_relaxed);
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

// The new sound is made ready before the old one is stopped, so that one
// replaces the other from one callback to the next, without a gap.
bool SdlPlayer::PlaySound(std::span<const std::uint8_t> image, std::uint32_t flags) {
  std::optional<WaveImage> wave;
  if (!image.empty() && (flags & SND_MEMORY) != 0) wave = ReadWaveImage(image);
  if (!wave || !OpenDevice(wave->rate)) {
    Replace(nullptr);
    return false;
  }
  auto voice = std::make_unique<Voice>(*wave, (flags & SND_LOOP) != 0, spec_.freq);
  const Voice& playing = *voice;
  Replace(std::move(voice));
  if ((flags & (SND_ASYNC | SND_LOOP)) == 0) {
    WaitUntilPlayed(playing, *wave);
    Replace(nullptr);
  }
  return true;
}

// Waits until the callback has written the last frame, the buffer holding it
// has gone to the device (a later callback has begun), and the device has had
// time to play what it holds: closing or reusing it sooner cuts the tail.
void SdlPlayer::WaitUntilPlayed(const Voice& voice, const WaveImage& wave) {
  const auto bufferTime = std::chrono::microseconds(1'000'000LL * spec_.samples / spec_.freq);
  const auto soundTime = std::chrono::microseconds(
      1'000'000LL * static_cast<long long>(wave.Frames()) / wave.rate);
  const auto giveUp = Clock::now() + soundTime + 2 * bufferTime + kStallAllowance;
  while (Clock::now() < giveUp) {
    const std::uint64_t endedIn = endedIn_.load(std::memory_order_acquire);
    if (voice.Ended() && endedIn != 0 && callbacks_.load(std::memory_order_acquire) > endedIn) {
      SDL_Delay(static_cast<Uint32>(
          std::chrono::ceil<std::chrono::milliseconds>(2 * bufferTime).count()));
      return;
    }
    SDL_Delay(1);
  }
}

std::uint32_t SdlPlayer::DeviceCount() {
  if (!StartAudio()) return 0;
  const int count = SDL_GetNumAudioDevices(0);
  return count > 0 ? static_cast<std::uint32_t>(count) : 0;
}

bool SdlPlayer::GetDevCaps(std::uint32_t deviceId, std::uint32_t& support) {
  if (deviceId >= DeviceCount()) return false;
  support = WAVECAPS_LRVOLUME;
  return true;
}

bool SdlPlayer::GetVolume(std::uint32_t deviceId, std::uint32_t& volume) {
  if (deviceId >= DeviceCount()) return false;
  volume = volume_.load(std::memory_order_relaxed);
  return true;
}

// The level is the program's own: it is kept even while no device is there,
// and reaches the sound that is playing at its next callback.
bool SdlPlayer::SetVolume(std::uint32_t deviceId, std::uint32_t volume) {
  volume_.store(volume, std::memory_order_relaxed);
  return deviceId < DeviceCount();
}

}  // namespace

std::unique_ptr<SoundPlayer> OpenSdlPlayer() { return std::make_unique<SdlPlayer>(); }

}  // namespace platform
