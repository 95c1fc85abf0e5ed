// TToneGen: a non-visual component that turns tone parameters into a complete
// PCM WAVE image in memory and plays it through the system sound player.
//
// The declaration follows the order of the component's fields and published
// properties. Setters clamp rather than refuse, never compare with the old
// value, and mark the cached image stale through the change flags.
//
// Sources: ToneGen.cpp (properties, construction), Synthesis.cpp (the image),
// Envelope.cpp, Playback.cpp (play, volume, export), Notes.cpp (note names),
// Partials.cpp (the partial table and its stream form).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/Component.h"

enum TTGWave : std::uint8_t { tgSine, tgSquare, tgTriangle, tgSawtooth, tgNoise };
enum TTGResolution : std::uint8_t { tg16Bit, tg8Bit };
enum TTGQuality : std::uint8_t { tgHiQ, tgLoQ };  // 96000 and 44100 samples per second
enum TTGAMLevel : std::uint8_t {
  tgAMLevel1, tgAMLevel2, tgAMLevel3, tgAMLevel4,
  tgAMLevel5, tgAMLevel6, tgAMLevel7, tgAMLevel8
};

inline constexpr int kPartialCount = 8;

// The 44-byte canonical PCM WAVE header, little-endian on disk and in memory.
struct TWaveHeader {
  std::array<std::uint8_t, 44> bytes{};
};

// Fills every field of the header for the given format and data size.
void WriteWaveHeader(bool stereo, bool sixteenBit, bool highRate, TWaveHeader& header,
                     std::uint32_t dataSize);

// Frequency in whole Hz of a note text (an octave part, a letter and an
// accidental, or "N" and a note number), read against the current octave,
// which receives the octave the text leaves whenever the text is a note.
// 0 when the text is not a note or the frequency lies outside 20..20000.
std::int32_t NoteToFrequency(const std::string& text, std::int32_t& octave);

// The standard text-to-integer conversion: blanks before, an optional sign,
// decimal digits or hexadecimal ones after "$", "X" or "0X", nothing after.
// False when the text is not such an integer or does not fit 32 bits.
bool TryStrToInt(const std::string& text, std::int32_t& value);

// The process-wide noise generator: s <- s * 134775813 + 1, a draw with range n
// returns the high 32 bits of s * n.
std::uint32_t& NoiseSeed();
std::uint32_t NoiseDraw(std::uint32_t range);

class TToneGen : public platform::TComponent {
 public:
  explicit TToneGen(platform::TComponent* owner);
  ~TToneGen() override;
  void DefineProperties(platform::TFiler& filer) override;

  // Change flags.
  bool WaveChanged() const { return FWaveChanged; }
  bool EnvelopeChanged() const { return FEnvelopeChanged; }
  bool EnvelopeApplied() const { return FEnvelopeApplied; }
  bool Idle() const { return FIdle; }
  std::int32_t WaveImageSize() const { return FWaveImageSize; }

  // Published properties, in published order.
  std::int16_t Frequency() const { return FFrequency; }
  void SetFrequency(std::int16_t value);
  std::int16_t Duration() const { return FDuration; }
  void SetDuration(std::int16_t value);
  TTGWave Waveform() const { return FWaveform; }
  void SetWaveform(TTGWave value);
  std::int16_t Attack() const { return FAttack; }
  void SetAttack(std::int16_t value);
  std::int16_t Hold() const { return FHold; }
  void SetHold(std::int16_t value);
  std::int16_t Decay() const { return FDecay; }
  void SetDecay(std::int16_t value);
  std::int16_t Sustain() const { return FSustain; }
  void SetSustain(std::int16_t value);
  std::int16_t Release() const { return FRelease; }
  void SetRelease(std::int16_t value);
  bool Async() const { return FAsync; }
  void SetAsync(bool value) { FAsync = value; }
  bool Loop() const { return FLoop; }
  void SetLoop(bool value) { FLoop = value; }
  TTGResolution Resolution() const { return FResolution; }
  void SetResolution(TTGResolution value);
  TTGQuality Quality() const { return FQuality; }
  void SetQuality(TTGQuality value);
  std::int16_t LeftVolume() const { return FLeftVolume; }
  void SetLeftVolume(std::int16_t value);
  std::int16_t RightVolume() const { return FRightVolume; }
  void SetRightVolume(std::int16_t value);
  bool Stereo() const { return FStereo; }
  void SetStereo(bool value);
  TTGAMLevel AMLevel() const { return FAMLevel; }
  void SetAMLevel(TTGAMLevel value);
  std::int16_t AMAmplitude() const { return FAMAmplitude; }
  void SetAMAmplitude(std::int16_t value);
  TTGWave AMWaveform() const { return FAMWaveform; }
  void SetAMWaveform(TTGWave value);
  float AMFrequency() const { return FAMFrequency; }
  void SetAMFrequency(float value);
  bool AMUseMultiplier() const { return FAMUseMultiplier; }
  void SetAMUseMultiplier(bool value);

  // Further state a caller may read.
  std::uint32_t DeviceId() const { return FDeviceId; }
  std::int32_t Octave() const { return FOctave; }
  std::int16_t PartialAmplitude(int index) const { return FPartialAmplitude.at(index); }
  TTGWave PartialWaveform(int index) const { return FPartialWaveform.at(index); }
  float PartialFrequency(int index) const { return FPartialFrequency.at(index); }
  std::int32_t PartialOctave(int index) const { return FPartialOctave.at(index); }

  // Published methods.
  void Play();
  void PlayADSR();
  void Stop();
  void PresetVolume();
  bool Prepare();
  bool PrepareADSR();
  void ResetAM();
  // False, changing nothing, for a level outside tgAMLevel1..tgAMLevel8.
  bool SetAMParameter(TTGAMLevel level, std::int16_t amplitude, float frequency, TTGWave waveform);
  const std::uint8_t* GetDataBuffer() const { return FWaveImage; }
  bool ExportFile(const std::string& fileName) const;
  std::int32_t SetNote(const std::string& text);
  float SetAMNote(TTGAMLevel level, const std::string& text);

  // The stream form of the partial table, as the stored description carries it.
  void WriteAMArray(platform::TStream& stream) const;
  void ReadAMArray(platform::TStream& stream);

  // Holds Value in Low..High; at design time an out-of-range value also shows
  // "Value must be between Low and High".
  std::int16_t CheckRange(std::int16_t low, std::int16_t high, std::int16_t value) const;
  std::int16_t CheckPercent(std::int16_t value) const { return CheckRange(0, 100, value); }

  // Device volume shared by all instances of the process.
  static std::uint32_t SavedVolume();
  static std::int32_t InstanceCount();

 private:
  bool BuildWave(bool applyEnvelope);
  void ApplyEnvelope(std::uint8_t* data, std::int32_t dataSize, bool stereo);
  void PlayBuffer();
  void ApplyVolume();
  std::uint32_t GetDeviceVolume();
  void FreeWaveImage();
  void ResetPartials();

  bool FWaveChanged;
  bool FEnvelopeChanged;
  bool FEnvelopeApplied;
  bool FIdle;
  std::uint8_t* FWaveImage;
  std::int32_t FWaveImageSize;
  std::int16_t FFrequency;
  std::int16_t FDuration;
  TTGWave FWaveform;
  std::int16_t FAttack;
  std::int16_t FHold;
  std::int16_t FDecay;
  std::int16_t FSustain;
  std::int16_t FRelease;
  bool FAsync;
  bool FLoop;
  TTGResolution FResolution;
  TTGQuality FQuality;
  std::int16_t FLeftVolume;
  std::int16_t FRightVolume;
  std::uint32_t FDeviceId;
  bool FStereo;
  std::int16_t FAMAmplitude;
  TTGWave FAMWaveform;
  float FAMFrequency;
  bool FAMUseMultiplier;
  std::int32_t FOctave;
  TTGAMLevel FAMLevel;
  std::array<std::int16_t, kPartialCount> FPartialAmplitude;
  std::array<TTGWave, kPartialCount> FPartialWaveform;
  std::array<float, kPartialCount> FPartialFrequency;
  std::array<std::int32_t, kPartialCount> FPartialOctave;
};
