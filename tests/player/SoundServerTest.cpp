// Playing through a real sound server. tests/e2e/audio.sh starts a PulseAudio
// null sink, records its monitor while this runs, and checks the recording
// against the data files written here; run alone, the test is skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "TestAudio.h"
#include "ToneGen/ToneGen.h"
#include "platform/sdl/SdlPlayer.h"

namespace {

using namespace platform;
using namespace playertest;

void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(SoundServer, PlaysOnceAndLoopsTheRunningToneToTheFrame) {
  const char* probe = std::getenv("TOLVANE_AUDIO_PROBE");
  if (probe == nullptr) GTEST_SKIP() << "needs the sound server of tests/e2e/audio.sh";
  const std::filesystem::path dir(probe);
  ScopedEnv env;
  env.Set("SDL_AUDIODRIVER", "pulseaudio");

  // One stream for both sounds, the loop first: the server's monitor misses a
  // few milliseconds around the time a stream joins the sink, so the loop's
  // start may be cut in the recording, but nothing after it may be.
  const auto player = OpenSdlPlayer();
  ASSERT_GE(player->DeviceCount(), 1u);
  ScopedSystemPlayer installed(player.get());
  {
    TToneGen tone(nullptr);
    PlayRunningTone(tone);
    ASSERT_NE(tone.GetDataBuffer(), nullptr);
    Write(dir / "loop.raw", {tone.GetDataBuffer() + 44, tone.GetDataBuffer() + tone.WaveImageSize() - 32});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    tone.Stop();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const auto burst = ToneData(2, 16, 96000, 5000, 4800, 0.5);
  Write(dir / "burst.raw", burst);
  ASSERT_TRUE(player->PlaySound(MakeImage(2, 16, 96000, burst), SND_MEMORY));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

}  // namespace
