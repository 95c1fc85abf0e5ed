// TToneGen: properties, range checks, construction and destruction.
#include "ToneGen/ToneGen.h"

#include <string>

#include "platform/MessageBox.h"
#include "platform/SoundPlayer.h"

namespace {
// Shared by every instance of the process: the device volume found when the
// first run-time instance was created, and how many instances are alive.
std::uint32_t gSavedVolume = 0;
std::int32_t gInstanceCount = 0;
}  // namespace

std::uint32_t TToneGen::SavedVolume() { return gSavedVolume; }
std::int32_t TToneGen::InstanceCount() { return gInstanceCount; }

TToneGen::TToneGen(platform::TComponent* owner)
    : platform::TComponent(owner),
      FWaveChanged(true),
      FEnvelopeChanged(true),
      FEnvelopeApplied(true),
      FIdle(true),
      FWaveImage(nullptr),
      FWaveImageSize(0),
      FFrequency(440),
      FDuration(100),
      FWaveform(tgSine),
      FAttack(10),
      FHold(5),
      FDecay(20),
      FSustain(50),
      FRelease(30),
      FAsync(true),
      FLoop(false),
      FResolution(tg16Bit),
      FQuality(tgHiQ),
      FLeftVolume(100),
      FRightVolume(100),
      FDeviceId(0),
      FStereo(false),
      FAMAmplitude(0),
      FAMWaveform(tgSine),
      FAMFrequency(0.5f),
      FAMUseMultiplier(true),
      FOctave(4),
      FAMLevel(tgAMLevel1),
      FPartialAmplitude{},
      FPartialWaveform{},
      FPartialFrequency{},
      FPartialOctave{} {
  ResetPartials();
  FAMFrequency = FPartialFrequency[FAMLevel];
  FAMWaveform = FPartialWaveform[FAMLevel];
  FAMAmplitude = FPartialAmplitude[FAMLevel];
  FPartialOctave.fill(FOctave);
  if (gInstanceCount == 0 && !Designing()) {
    gSavedVolume = GetDeviceVolume();
    ApplyVolume();
  }
  ++gInstanceCount;
}

TToneGen::~TToneGen() {
  Stop();
  FreeWaveImage();
  --gInstanceCount;
  if (gInstanceCount == 0 && !Designing())
    platform::SystemSoundPlayer().SetVolume(FDeviceId, gSavedVolume);
}

std::int16_t TToneGen::CheckRange(std::int16_t low, std::int16_t high, std::int16_t value) const {
  if (low <= value && value <= high) return value;
  if (Designing())
    platform::ShowMessageBox("Value must be between " + std::to_string(low) + " and " +
                                 std::to_string(high),
                             "Error", platform::MessageIcon::Error);
  return value > high ? high : low;
}

void TToneGen::SetFrequency(std::int16_t value) {
  FFrequency = CheckRange(20, 20000, value);
  FWaveChanged = true;
}

void TToneGen::SetDuration(std::int16_t value) {
  FDuration = CheckRange(10, 32767, value);
  FWaveChanged = true;
}

void TToneGen::SetWaveform(TTGWave value) {
  FWaveform = value;
  FWaveChanged = true;
}

void TToneGen::SetAttack(std::int16_t value) {
  FAttack = CheckPercent(value);
  FEnvelopeChanged = true;
}

void TToneGen::SetHold(std::int16_t value) {
  FHold = CheckPercent(value);
  FEnvelopeChanged = true;
}

void TToneGen::SetDecay(std::int16_t value) {
  FDecay = CheckPercent(value);
  FEnvelopeChanged = true;
}

void TToneGen::SetSustain(std::int16_t value) {
  FSustain = CheckPercent(value);
  FEnvelopeChanged = true;
}

void TToneGen::SetRelease(std::int16_t value) {
  FRelease = CheckPercent(value);
  FEnvelopeChanged = true;
}

void TToneGen::SetResolution(TTGResolution value) {
  FResolution = value;
  FWaveChanged = true;
}

void TToneGen::SetQuality(TTGQuality value) {
  FQuality = value;
  FWaveChanged = true;
}

// While a sound of ours plays, a new volume waits for the next play, prepare
// or preset; otherwise (and always while loading) it reaches the device now.
void TToneGen::SetLeftVolume(std::int16_t value) {
  FLeftVolume = CheckPercent(value);
  if (Loading() || FIdle) ApplyVolume();
}

void TToneGen::SetRightVolume(std::int16_t value) {
  FRightVolume = CheckPercent(value);
  if (Loading() || FIdle) ApplyVolume();
}

void TToneGen::SetStereo(bool value) {
  FStereo = value;
  FWaveChanged = true;
}

void TToneGen::SetAMUseMultiplier(bool value) {
  FAMUseMultiplier = value;
  FWaveChanged = true;
}

void TToneGen::FreeWaveImage() {
  delete[] FWaveImage;
  FWaveImage = nullptr;
  FWaveImageSize = 0;
}
