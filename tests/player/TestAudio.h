// Test images, environment and signal helpers shared by the player tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "ToneGen/ToneGen.h"
#include "platform/SoundPlayer.h"

namespace playertest {

inline void Put16(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
  v[at] = static_cast<std::uint8_t>(x);
  v[at + 1] = static_cast<std::uint8_t>(x >> 8);
}
inline void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
  Put16(v, at, x & 0xFFFF);
  Put16(v, at + 2, x >> 16);
}

// A canonical 44-byte-header PCM WAVE image around the data, with 32 bytes of
// slack behind it that are not part of the data chunk.
inline std::vector<std::uint8_t> MakeImage(int channels, int bits, int rate,
                                           const std::vector<std::uint8_t>& data,
                                           std::uint8_t slack = 0x5A) {
  std::vector<std::uint8_t> v(44 + data.size() + 32, slack);
  const auto copy = [&](std::size_t at, const char* id) { std::copy(id, id + 4, v.begin() + at); };
  const std::uint32_t block = static_cast<std::uint32_t>(channels * bits / 8);
  copy(0, "RIFF");
  Put32(v, 4, static_cast<std::uint32_t>(data.size() + 36));
  copy(8, "WAVE");
  copy(12, "fmt ");
  Put32(v, 16, 16);
  Put16(v, 20, 1);
  Put16(v, 22, static_cast<std::uint32_t>(channels));
  Put32(v, 24, static_cast<std::uint32_t>(rate));
  Put32(v, 28, static_cast<std::uint32_t>(rate) * block);
  Put16(v, 32, block);
  Put16(v, 34, static_cast<std::uint32_t>(bits));
  copy(36, "data");
  Put32(v, 40, static_cast<std::uint32_t>(data.size()));
  std::copy(data.begin(), data.end(), v.begin() + 44);
  return v;
}

// Sample data of a sine: both channels alike, 16-bit signed little-endian or
// 8-bit unsigned.
inline std::vector<std::uint8_t> ToneData(int channels, int bits, int rate, double hz,
                                          int frames, double phase = 0.0) {
  std::vector<std::uint8_t> data;
  for (int n = 0; n < frames; ++n) {
    const double s = std::sin(2 * std::numbers::pi * hz * n / rate + phase);
    for (int c = 0; c < channels; ++c) {
      if (bits == 16) {
        const auto x = static_cast<std::uint16_t>(static_cast<std::int16_t>(s * 26000));
        data.push_back(static_cast<std::uint8_t>(x));
        data.push_back(static_cast<std::uint8_t>(x >> 8));
      } else {
        data.push_back(static_cast<std::uint8_t>(128 + static_cast<int>(s * 100)));
      }
    }
  }
  return data;
}

// The running tone of the program: 15000 Hz, 10 ms, stereo, 16-bit, 96000 Hz.
inline std::vector<std::uint8_t> RunningToneData() { return ToneData(2, 16, 96000, 15000, 960); }

// One channel of 16-bit stereo bytes as samples.
inline std::vector<double> Channel(const std::vector<std::uint8_t>& bytes, std::size_t from,
                                   std::size_t frames, int channel) {
  std::vector<double> out;
  for (std::size_t i = 0; i < frames; ++i) {
    const std::size_t at = from + i * 4 + static_cast<std::size_t>(channel) * 2;
    out.push_back(static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8));
  }
  return out;
}

// Share of the signal's power at one frequency (Goertzel): about 1 for a
// pure tone over whole periods, near 0 when the tone is elsewhere.
inline double ToneShare(const std::vector<double>& x, double hz, int rate) {
  const double w = 2 * std::numbers::pi * hz / rate;
  double s1 = 0, s2 = 0, energy = 0;
  for (double v : x) {
    const double s0 = v + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
    energy += v * v;
  }
  const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
  return energy == 0 ? 0 : 2 * power / (static_cast<double>(x.size()) * energy);
}

// The strongest of the frequencies step, 2 × step, ... below the Nyquist
// frequency: a sound repeated every 1 / step seconds has no others.
inline double DominantFrequency(const std::vector<double>& x, int rate, double step) {
  double best = 0, bestShare = -1;
  for (double hz = step; hz < rate / 2.0; hz += step) {
    const double share = ToneShare(x, hz, rate);
    if (share > bestShare) {
      best = hz;
      bestShare = share;
    }
  }
  return best;
}

inline std::uintmax_t SizeOf(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// The file as it is now; a file that is still growing is read up to the size
// it had when the call began.
inline std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(SizeOf(path)));
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// Sets environment variables for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        unsetenv(it->first.c_str());
    }
  }
  void Set(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Makes a player the process-wide one for a scope.
class ScopedSystemPlayer {
 public:
  explicit ScopedSystemPlayer(platform::SoundPlayer* player)
      : previous_(platform::SetSystemSoundPlayer(player)) {}
  ~ScopedSystemPlayer() { platform::SetSystemSoundPlayer(previous_); }
  ScopedSystemPlayer(const ScopedSystemPlayer&) = delete;
  ScopedSystemPlayer& operator=(const ScopedSystemPlayer&) = delete;

 private:
  platform::SoundPlayer* previous_;
};

// Starts the main window's running tone: 15000 Hz, 10 ms, stereo, looped,
// with the envelope.
inline void PlayRunningTone(TToneGen& tone) {
  tone.SetFrequency(15000);
  tone.SetDuration(10);
  tone.SetStereo(true);
  tone.SetLoop(true);
  tone.SetAsync(true);
  tone.PlayADSR();
}

}  // namespace playertest
