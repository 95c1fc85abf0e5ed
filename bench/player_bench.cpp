// The sound player's own cost: keeping the running tone (10 ms, 96000 Hz,
// 16-bit stereo) looping, and the work between a play request and the first
// frame handed to the device. SDL's dummy driver paces in real time and
// writes nothing, so what is measured is ours and SDL's, not a sound server's.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <span>
#include <thread>

#include "ToneGen/ToneGen.h"
#include "platform/sdl/SdlPlayer.h"
#include "platform/sdl/Voice.h"
#include "platform/sdl/WaveImage.h"

namespace {

using namespace platform;

constexpr std::uint32_t kLoop = SND_MEMORY | SND_ASYNC | SND_LOOP;
constexpr std::size_t kBufferFrames = 2048;  // what the player asks for at 96000 Hz

// The image the program plays during a run.
struct RunningTone {
  TToneGen tone{nullptr};
  RunningTone(TTGQuality quality = tgHiQ, bool stereo = true, TTGResolution bits = tg16Bit) {
    tone.SetFrequency(quality == tgHiQ ? 15000 : 1000);
    tone.SetDuration(10);
    tone.SetStereo(stereo);
    tone.SetQuality(quality);
    tone.SetResolution(bits);
    tone.PrepareADSR();
  }
  std::span<const std::uint8_t> Image() const {
    return {tone.GetDataBuffer(), static_cast<std::size_t>(tone.WaveImageSize())};
  }
};

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::unique_ptr<SoundPlayer> DummyPlayer() {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return OpenSdlPlayer();
}

// Process CPU time (every thread: ours, SDL's audio thread) over 10 s of
// real-time looping, as a share of one core. The idle baseline is the same
// process with the device open and nothing playing.
void LoopCpu(benchmark::State& state, bool playing) {
  const RunningTone running;
  const auto player = DummyPlayer();
  player->PlaySound(running.Image(), kLoop);  // opens the device
  if (!playing) player->PlaySound({}, 0);
  for (auto _ : state) {
    const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID), wall0 = Seconds(CLOCK_MONOTONIC);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    const double wall = Seconds(CLOCK_MONOTONIC) - wall0;
    state.SetIterationTime(wall);
    state.counters["cpu_percent_of_core"] = 100 * cpu / wall;
  }
  player->PlaySound({}, 0);
}
void BM_LoopCpu10s(benchmark::State& state) { LoopCpu(state, true); }
void BM_IdleDeviceCpu10s(benchmark::State& state) { LoopCpu(state, false); }
BENCHMARK(BM_LoopCpu10s)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleDeviceCpu10s)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A play request on the open device while the tone loops: the stop of the
// old sound (waiting out a callback in progress), reading the header and
// setting up the new sound.
void BM_PlayRequest(benchmark::State& state) {
  const RunningTone running;
  const auto player = DummyPlayer();
  player->PlaySound(running.Image(), kLoop);
  for (auto _ : state) player->PlaySound(running.Image(), kLoop);
  player->PlaySound({}, 0);
}
BENCHMARK(BM_PlayRequest)->Unit(benchmark::kMicrosecond);

// The first request of the process: starting the audio subsystem and opening
// the device.
void BM_FirstPlayRequest(benchmark::State& state) {
  const RunningTone running;
  for (auto _ : state) {
    const auto player = DummyPlayer();
    const auto t0 = std::chrono::steady_clock::now();
    player->PlaySound(running.Image(), kLoop);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    state.PauseTiming();
    player->PlaySound({}, 0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstPlayRequest)->UseManualTime()->Unit(benchmark::kMillisecond);

// The callback's share: a new sound's first buffer of frames, and the buffers
// after it, for the image as it is and for images that need converting.
void Callback(benchmark::State& state, const RunningTone& running, bool first) {
  const auto wave = ReadWaveImage(running.Image());
  std::vector<std::int16_t> buffer(kBufferFrames * kDeviceChannels);
  Voice steady(*wave, true, 96000);
  for (auto _ : state) {
    if (first) {
      Voice voice(*wave, true, 96000);
      voice.Fill(buffer.data(), kBufferFrames);
    } else {
      steady.Fill(buffer.data(), kBufferFrames);
    }
    ApplyVolume(buffer.data(), kBufferFrames, 0xFFFF7FFF);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kBufferFrames),
                         benchmark::Counter::kIsRate);
}
void BM_FirstBuffer(benchmark::State& state) { Callback(state, RunningTone(), true); }
void BM_FirstBufferConverted44k(benchmark::State& state) {
  Callback(state, RunningTone(tgLoQ, false, tg8Bit), true);
}
void BM_NextBuffer(benchmark::State& state) { Callback(state, RunningTone(), false); }
void BM_NextBufferConverted44k(benchmark::State& state) {
  Callback(state, RunningTone(tgLoQ, false, tg8Bit), false);
}
BENCHMARK(BM_FirstBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstBufferConverted44k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NextBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NextBufferConverted44k)->Unit(benchmark::kMicrosecond);

}  // namespace
