// tolvane-tone: the tone generator on the command line. Builds one WAV image
// from the options, applied in the order given through the component's own
// setters, and writes it with ExportFile.
//
// Exit status: 0 done, 1 the image could not be built, 2 bad usage or a file
// that cannot be read or written, 3 no sound device to play on.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ToneGen/Description.h"
#include "ToneGen/ToneGen.h"
#include "platform/ScopedInstall.h"
#include "platform/SoundPlayer.h"
#include "platform/sdl/SdlPlayer.h"

namespace {

constexpr const char* kProgram = "tolvane-tone";

// Bad usage or an unusable file: one line on stderr, exit status 2.
struct UsageError {
  std::string message;
};

// --help and --version end the run once their text is out.
struct Finished {};

// Nothing to play on: exit status 3.
struct DeviceError {
  std::string message;
};

constexpr double kLongestLoopSeconds = 24 * 60 * 60;

struct Settings {
  bool envelope = false;
  bool play = false;
  double loopSeconds = 0;  // 0: play once (with play)
  std::string output;
  std::string savePreset;
};

double LoopSeconds(const std::string& text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !(value > 0) ||
      value > kLongestLoopSeconds)
    throw UsageError{"--loop: '" + text + "' is not a number of seconds above 0 and up to 86400"};
  return value;
}

// Forwards to the sound card and remembers whether it took the last sound it
// was given: the component's play reports nothing back.
class TWatchedPlayer : public platform::SoundPlayer {
 public:
  explicit TWatchedPlayer(platform::SoundPlayer& device) : device_(device) {}
  bool PlaySound(std::span<const std::uint8_t> image, std::uint32_t flags) override {
    const bool taken = device_.PlaySound(image, flags);
    if (!image.empty()) played = taken;
    return taken;
  }
  std::uint32_t DeviceCount() override { return device_.DeviceCount(); }
  bool GetDevCaps(std::uint32_t id, std::uint32_t& support) override { return device_.GetDevCaps(id, support); }
  bool GetVolume(std::uint32_t id, std::uint32_t& volume) override { return device_.GetVolume(id, volume); }
  bool SetVolume(std::uint32_t id, std::uint32_t volume) override { return device_.SetVolume(id, volume); }

  bool played = false;

 private:
  platform::SoundPlayer& device_;
};

// The watched player, installed as the system sound player for as long as it
// lives.
using TInstalledPlayer =
    platform::ScopedInstall<TWatchedPlayer, platform::SoundPlayer, &platform::SetSystemSoundPlayer>;

std::int16_t Int16Value(std::string_view option, const std::string& text) {
  std::int32_t value = 0;
  if (!TryStrToInt(text, value)) throw UsageError{std::string(option) + ": '" + text + "' is not an integer"};
  if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
    throw UsageError{std::string(option) + ": " + text + " is outside the 16-bit range -32768..32767"};
  return static_cast<std::int16_t>(value);
}

float FloatValue(std::string_view option, const std::string& text) {
  float value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    throw UsageError{std::string(option) + ": '" + text + "' is not a number"};
  return value;
}

constexpr const char* kWaveNames[] = {"sine", "square", "triangle", "sawtooth", "noise"};

TTGWave WaveValue(std::string_view option, const std::string& text) {
  for (std::size_t i = 0; i < std::size(kWaveNames); ++i)
    if (text == kWaveNames[i]) return static_cast<TTGWave>(i);
  throw UsageError{std::string(option) + ": '" + text + "' is not sine, square, triangle, sawtooth or noise"};
}

// L,AMP,FREQ,WAVE: the level 1..8, the amplitude stored as given, the
// frequency (a multiplier or Hz) and the waveform.
void SetPartial(TToneGen& gen, std::string_view option, const std::string& text) {
  std::vector<std::string> fields;
  std::stringstream stream(text);
  for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
  if (fields.size() != 4 || text.back() == ',')
    throw UsageError{std::string(option) + ": '" + text + "' is not LEVEL,AMPLITUDE,FREQUENCY,WAVEFORM"};
  const std::int16_t level = Int16Value(option, fields[0]);
  if (level < 1 || level > kPartialCount)
    throw UsageError{std::string(option) + ": level " + fields[0] + " is outside 1..8"};
  const std::int16_t amplitude = Int16Value(option, fields[1]);
  const float frequency = FloatValue(option, fields[2]);
  const TTGWave waveform = WaveValue(option, fields[3]);
  gen.SetAMParameter(static_cast<TTGAMLevel>(level - 1), amplitude, frequency, waveform);
}

// Descriptions are a few hundred bytes; anything past this is not one.
constexpr std::size_t kLargestPreset = 1 << 20;

std::string ReadFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw UsageError{"cannot read " + path + ": " + std::strerror(errno)};
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() <= kLargestPreset;)
    text.append(buffer, n);
  const int error = std::ferror(file) ? errno : 0;
  std::fclose(file);
  if (error != 0) throw UsageError{"cannot read " + path + ": " + std::strerror(error)};
  if (text.size() > kLargestPreset) throw UsageError{"cannot read " + path + ": too large for a description"};
  return text;
}

// A file written beside its final name and renamed over it only when complete,
// so that a failure leaves neither a partial file nor a damaged old one.
class TPendingFile {
 public:
  explicit TPendingFile(const std::string& path) : path_(path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Fail("it is a folder");
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string name = folder + "." + base + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) Fail(std::strerror(errno));
    temp_ = name;
    // mkstemp makes the file private; give it the mode a new file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    fd_ = fd;
  }
  ~TPendingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
  }
  TPendingFile(const TPendingFile&) = delete;
  TPendingFile& operator=(const TPendingFile&) = delete;

  const std::string& TempPath() const { return temp_; }

  void Write(const std::string& text) {
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Fail(std::strerror(n < 0 ? errno : ENOSPC));
      done += static_cast<std::size_t>(n);
    }
  }

  // Checks that the file holds the whole of what was meant for it.
  void ExpectSize(std::int64_t size) {
    struct stat st {};
    if (::stat(temp_.c_str(), &st) != 0 || st.st_size != size) Fail("the file came out short");
  }

  void Commit() {
    if (::close(fd_) != 0) {
      fd_ = -1;
      Fail(std::strerror(errno));
    }
    fd_ = -1;
    if (::rename(temp_.c_str(), path_.c_str()) != 0) Fail(std::strerror(errno));
    temp_.clear();
  }

 private:
  [[noreturn]] void Fail(const std::string& why) const { throw UsageError{"cannot write " + path_ + ": " + why}; }

  std::string path_;
  std::string temp_;
  int fd_ = -1;
};

struct Option {
  const char* name;       // long form, with the dashes
  const char* shortName;  // or nullptr
  const char* argument;   // nullptr for a switch
  const char* help;
  std::function<void(TToneGen&, Settings&, const std::string&)> apply;
};

void PrintHelp(const std::vector<Option>& options);

const std::vector<Option>& Options() {
  static const std::vector<Option> options = {
      {"--frequency", nullptr, "N", "fundamental in Hz, held in 20..20000 (default 440)",
       [](TToneGen& g, Settings&, const std::string& v) { g.SetFrequency(Int16Value("--frequency", v)); }},
      {"--duration", nullptr, "N", "length in milliseconds, held in 10..32767 (default 100)",
       [](TToneGen& g, Settings&, const std::string& v) { g.SetDuration(Int16Value("--duration", v)); }},
      {"--waveform", nullptr, "WAVE", "sine, square, triangle, sawtooth or noise (default sine)",
       [](TToneGen& g, Settings&, const std::string& v) { g.SetWaveform(WaveValue("--waveform", v)); }},
      {"--bits", nullptr, "16|8", "sample width (default 16)",
       [](TToneGen& g, Settings&, const std::string& v) {
         if (v != "16" && v != "8") throw UsageError{"--bits: '" + v + "' is not 16 or 8"};
         g.SetResolution(v == "16" ? tg16Bit : tg8Bit);
       }},
      {"--rate", nullptr, "96000|44100", "samples per second (default 96000)",
       [](TToneGen& g, Settings&, const std::string& v) {
         if (v != "96000" && v != "44100") throw UsageError{"--rate: '" + v + "' is not 96000 or 44100"};
         g.SetQuality(v == "96000" ? tgHiQ : tgLoQ);
       }},
      {"--stereo", nullptr, nullptr, "two channels", [](TToneGen& g, Settings&, const std::string&) { g.SetStereo(true); }},
      {"--mono", nullptr, nullptr, "one channel (default)",
       [](TToneGen& g, Settings&, const std::string&) { g.SetStereo(false); }},
      {"--attack", nullptr, "N", "envelope attack, percent of the tone, 0..100 (default 10)",
       [](TToneGen& g, Settings&, const std::string& v) { g.SetAttack(Int16Value("--attack", v)); }},
      {"--hold", nullptr, "N", "envelope hold, percent, 0..100 (default 5)",
       [](TToneGen& g, Settings&, const std::string& v) { g.SetHold(Int16Value("--hold", v)); }},
      {"--decay", nullptr, "N", "envelope decay, percent, 0..100 (default 20)",
       [](TToneGen& g, Settings&, const std::string& v) { g.SetDecay(Int16Value("--decay", v)); }},
      {"--sustain", nullptr, "N", "envelope sustain level, percent, 0..100 (default 50)",
       [](TToneGen& g, Settings&, const std::string& v) { g.SetSustain(Int16Value("--sustain", v)); }},
      {"--release", nullptr, "N", "envelope release, percent, 0..100 (default 30)",
       [](TToneGen& g, Settings&, const std::string& v) { g.SetRelease(Int16Value("--release", v)); }},
      {"--partial", nullptr, "L,AMP,FREQ,WAVE",
       "partial L (1..8): amplitude in percent (-32768..32767, stored as given), frequency (a multiplier, or Hz "
       "with --absolute-partials) and waveform",
       [](TToneGen& g, Settings&, const std::string& v) { SetPartial(g, "--partial", v); }},
      {"--absolute-partials", nullptr, nullptr, "partial frequencies are in Hz",
       [](TToneGen& g, Settings&, const std::string&) { g.SetAMUseMultiplier(false); }},
      {"--multiplier-partials", nullptr, nullptr, "partial frequencies multiply the fundamental (default)",
       [](TToneGen& g, Settings&, const std::string&) { g.SetAMUseMultiplier(true); }},
      {"--note", nullptr, "TEXT",
       "fundamental from a note: [On|<|>...]A..G[#|+|-], e.g. O4C, C#, >A; or N0..N121; 20..20000 Hz",
       [](TToneGen& g, Settings&, const std::string& v) {
         if (g.SetNote(v) == 0) throw UsageError{"--note: '" + v + "' is not a note between 20 and 20000 Hz"};
       }},
      {"--envelope", nullptr, nullptr, "shape the tone with the attack-hold-decay-sustain-release envelope",
       [](TToneGen&, Settings& s, const std::string&) { s.envelope = true; }},
      {"--preset", nullptr, "FILE", "apply a stored description (as written by --save-preset)",
       [](TToneGen& g, Settings&, const std::string& v) {
         try {
           ReadDescription(ReadFile(v), g);
         } catch (const EDescriptionError& error) {
           throw UsageError{"--preset " + v + ": " + error.what()};
         }
       }},
      {"--save-preset", nullptr, "FILE", "write the final settings as a stored description",
       [](TToneGen&, Settings& s, const std::string& v) { s.savePreset = v; }},
      {"--output", "-o", "FILE", "write the WAV image to FILE",
       [](TToneGen&, Settings& s, const std::string& v) { s.output = v; }},
      {"--play", nullptr, nullptr, "play the tone once through the sound card (-o is then optional)",
       [](TToneGen&, Settings& s, const std::string&) { s.play = true; }},
      {"--loop", nullptr, "SECONDS", "play the tone over and over for SECONDS (above 0, up to 86400), then stop",
       [](TToneGen&, Settings& s, const std::string& v) {
         s.play = true;
         s.loopSeconds = LoopSeconds(v);
       }},
      {"--help", nullptr, nullptr, "show this help and exit",
       [](TToneGen&, Settings&, const std::string&) {
         PrintHelp(Options());
         throw Finished{};
       }},
      {"--version", nullptr, nullptr, "show the version and exit",
       [](TToneGen&, Settings&, const std::string&) {
         std::printf("%s %s\n", kProgram, TOLVANE_VERSION);
         throw Finished{};
       }},
  };
  return options;
}

void PrintHelp(const std::vector<Option>& options) {
  std::printf("Usage: %s [OPTION]... -o FILE\n"
              "       %s [OPTION]... --play|--loop SECONDS [-o FILE]\n"
              "Builds one tone with the Tolvane tone generator, writes it as a WAV file and/or plays it.\n"
              "Options are applied in the order given; values outside a range are held at its nearer end.\n\n",
              kProgram, kProgram);
  for (const Option& option : options) {
    std::string head = option.shortName ? std::string(option.shortName) + ", " + option.name : option.name;
    if (option.argument) head += std::string(" ") + option.argument;
    std::printf("  %-32s %s\n", head.c_str(), option.help);
  }
  std::printf("\nOn success prints one line: frequency=F octave=O bytes=B.\n"
              "Exit status: 0 done, 1 the image could not be built, 2 bad usage or a file error,\n"
              "3 no sound device to play on.\n");
}

int Run(int argc, char** argv) {
  TToneGen gen(nullptr);
  Settings settings;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::optional<std::string> inlineValue;
    if (arg.rfind("--", 0) == 0) {
      if (const std::size_t equals = arg.find('='); equals != std::string::npos) {
        inlineValue = arg.substr(equals + 1);
        arg.resize(equals);
      }
    }
    const Option* option = nullptr;
    for (const Option& candidate : Options())
      if (arg == candidate.name || (candidate.shortName && arg == candidate.shortName)) option = &candidate;
    if (option == nullptr)
      throw UsageError{(arg.rfind('-', 0) == 0 ? "unknown option " : "unexpected argument ") + arg +
                       " (see --help)"};
    std::string value;
    if (option->argument) {
      if (inlineValue) {
        value = *inlineValue;
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        throw UsageError{arg + " needs a value " + option->argument};
      }
    } else if (inlineValue) {
      throw UsageError{arg + " takes no value"};
    }
    option->apply(gen, settings, value);
  }
  if (settings.output.empty() && settings.savePreset.empty() && !settings.play)
    throw UsageError{"nothing to do: give -o FILE or --play (see --help)"};

  // The device is asked for before anything is built or written. Declared
  // after gen, these go first, so gen never outlives the player it used.
  std::unique_ptr<platform::SoundPlayer> device;
  std::optional<TInstalledPlayer> watched;
  if (settings.play) {
    device = platform::OpenSdlPlayer();
    if (device->DeviceCount() == 0) throw DeviceError{"no sound device to play on"};
    watched.emplace(*device);
  }

  // Both files are made complete under temporary names before either
  // replaces anything.
  std::optional<TPendingFile> wave;
  std::optional<TPendingFile> preset;
  if (!settings.output.empty()) wave.emplace(settings.output);
  if (!settings.savePreset.empty()) {
    preset.emplace(settings.savePreset);
    preset->Write(WriteDescription(gen));
  }
  if (!(settings.envelope ? gen.PrepareADSR() : gen.Prepare())) {
    std::fprintf(stderr, "%s: the tone image could not be built\n", kProgram);
    return 1;
  }
  if (wave) {
    errno = 0;
    if (!gen.ExportFile(wave->TempPath()))
      throw UsageError{"cannot write " + settings.output + (errno != 0 ? std::string(": ") + std::strerror(errno) : "")};
    wave->ExpectSize(gen.WaveImageSize());
    wave->Commit();
  }
  if (preset) preset->Commit();

  if (settings.play) {
    // The image just built is current, so playing builds nothing again.
    gen.SetLoop(settings.loopSeconds > 0);
    gen.SetAsync(settings.loopSeconds > 0);
    settings.envelope ? gen.PlayADSR() : gen.Play();
    if (!watched->played) throw DeviceError{"the sound device did not take the tone"};
    if (settings.loopSeconds > 0) {
      std::this_thread::sleep_for(std::chrono::duration<double>(settings.loopSeconds));
      gen.Stop();
    }
  }
  std::printf("frequency=%d octave=%d bytes=%d\n", gen.Frequency(), gen.Octave(), gen.WaveImageSize());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const Finished&) {
    return 0;
  } catch (const UsageError& error) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.message.c_str());
    return 2;
  } catch (const DeviceError& error) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.message.c_str());
    return 3;
  }
}
