// Synthesis and envelope on the largest image the tone generator makes:
// 32767 ms, 96000 samples per second, 16-bit stereo (12.6 MB), one case per
// waveform, with the fundamental alone and with all eight partials sounding.
#include <benchmark/benchmark.h>

#include "ToneGen/ToneGen.h"

namespace {

void Configure(TToneGen& t, TTGWave wave, bool partials, std::int16_t duration) {
  t.SetDuration(duration);
  t.SetQuality(tgHiQ);
  t.SetResolution(tg16Bit);
  t.SetStereo(true);
  t.SetWaveform(wave);
  t.SetAMUseMultiplier(true);
  if (partials)
    for (int i = 0; i < kPartialCount; ++i)
      t.SetAMParameter(static_cast<TTGAMLevel>(i), 10, (i + 1) / 2.0f, wave);
}

// Args: waveform (0 sine .. 4 noise), partials (0 or 1).
void BM_PrepareADSR(benchmark::State& state) {
  TToneGen t(nullptr);
  Configure(t, static_cast<TTGWave>(state.range(0)), state.range(1) != 0, 32767);
  for (auto _ : state) benchmark::DoNotOptimize(t.PrepareADSR());
  state.SetBytesProcessed(state.iterations() * t.WaveImageSize());
}
BENCHMARK(BM_PrepareADSR)
    ->ArgNames({"wave", "partials"})
    ->ArgsProduct({{tgSine, tgSquare, tgTriangle, tgSawtooth, tgNoise}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The same without the envelope: what the synthesis alone costs.
void BM_Prepare(benchmark::State& state) {
  TToneGen t(nullptr);
  Configure(t, static_cast<TTGWave>(state.range(0)), state.range(1) != 0, 32767);
  for (auto _ : state) benchmark::DoNotOptimize(t.Prepare());
  state.SetBytesProcessed(state.iterations() * t.WaveImageSize());
}
BENCHMARK(BM_Prepare)
    ->ArgNames({"wave", "partials"})
    ->ArgsProduct({{tgSine, tgNoise}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The main window's running tone: 15000 Hz, 10 ms, stereo, rebuilt per tick.
void BM_RunningTone(benchmark::State& state) {
  TToneGen t(nullptr);
  Configure(t, tgSine, false, 10);
  t.SetFrequency(15000);
  for (auto _ : state) benchmark::DoNotOptimize(t.PrepareADSR());
}
BENCHMARK(BM_RunningTone)->Unit(benchmark::kMicrosecond);

}  // namespace
