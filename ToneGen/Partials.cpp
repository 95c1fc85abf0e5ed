// TToneGen: the partial table, the copies that edit its selected entry, and
// its stream form AMArrayData.
#include <bit>
#include <cstdint>

#include "ToneGen/ToneGen.h"

namespace {

// The stream form is little-endian whatever the host is.
void WriteWord(platform::TStream& stream, std::uint32_t word) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
                                 static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
  stream.WriteBuffer(bytes, sizeof bytes);
}

std::uint32_t ReadWord(platform::TStream& stream) {
  std::uint8_t bytes[4];
  stream.ReadBuffer(bytes, sizeof bytes);
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

}  // namespace

void TToneGen::ResetPartials() {
  for (int i = 0; i < kPartialCount; ++i) {
    FPartialAmplitude[i] = 0;
    FPartialWaveform[i] = tgSine;
    FPartialFrequency[i] = static_cast<float>((i + 1.0) / 2.0);
  }
}

void TToneGen::ResetAM() {
  ResetPartials();
  FWaveChanged = true;
}

// Selecting a level passes the entry through the copies' setters, so an
// amplitude stored unchecked is clamped in the table as well.
void TToneGen::SetAMLevel(TTGAMLevel value) {
  if (value >= kPartialCount) return;
  FAMLevel = value;
  SetAMAmplitude(FPartialAmplitude[value]);
  SetAMWaveform(FPartialWaveform[value]);
  SetAMFrequency(FPartialFrequency[value]);
}

void TToneGen::SetAMAmplitude(std::int16_t value) {
  FAMAmplitude = CheckPercent(value);
  FPartialAmplitude[FAMLevel] = FAMAmplitude;
  FWaveChanged = true;
}

void TToneGen::SetAMWaveform(TTGWave value) {
  FAMWaveform = value;
  FPartialWaveform[FAMLevel] = value;
  FWaveChanged = true;
}

void TToneGen::SetAMFrequency(float value) {
  FAMFrequency = value;
  FPartialFrequency[FAMLevel] = value;
  FWaveChanged = true;
}

bool TToneGen::SetAMParameter(TTGAMLevel level, std::int16_t amplitude, float frequency, TTGWave waveform) {
  if (level >= kPartialCount) return false;
  FPartialAmplitude[level] = amplitude;
  FPartialFrequency[level] = frequency;
  FPartialWaveform[level] = waveform;
  FWaveChanged = true;
  return true;
}

void TToneGen::WriteAMArray(platform::TStream& stream) const {
  WriteWord(stream, kPartialCount - 1);
  for (int i = 0; i < kPartialCount; ++i) {
    WriteWord(stream, static_cast<std::uint32_t>(static_cast<std::int32_t>(FPartialAmplitude[i])));
    WriteWord(stream, FPartialWaveform[i]);
    WriteWord(stream, std::bit_cast<std::uint32_t>(FPartialFrequency[i]));
  }
}

// Runs only while loading, right after construction raised WaveChanged, so it
// raises no flag and leaves the copies alone. Entries are stored as they are
// read: a stream that ends early keeps what came before the read error. Words
// for entries beyond the eighth are read and dropped.
void TToneGen::ReadAMArray(platform::TStream& stream) {
  const auto last = static_cast<std::int32_t>(ReadWord(stream));
  for (std::int64_t i = 0; i <= last; ++i) {
    const bool kept = i < kPartialCount;
    const std::uint32_t amplitude = ReadWord(stream);
    if (kept) FPartialAmplitude[i] = static_cast<std::int16_t>(amplitude & 0xFFFF);
    const std::uint32_t waveform = ReadWord(stream);
    if (kept) FPartialWaveform[i] = static_cast<TTGWave>(waveform & 0xFF);
    const std::uint32_t frequency = ReadWord(stream);
    if (kept) FPartialFrequency[i] = std::bit_cast<float>(frequency);
  }
}

void TToneGen::DefineProperties(platform::TFiler& filer) {
  platform::TComponent::DefineProperties(filer);
  filer.DefineBinaryProperty(
      "AMArrayData", [this](platform::TStream& stream) { ReadAMArray(stream); },
      [this](platform::TStream& stream) { WriteAMArray(stream); }, true);
}
