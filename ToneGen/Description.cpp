// The stored description of a tone generator: writer and reader of the text form.
#include "ToneGen/Description.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr std::string_view kClassName = "TToneGen";
constexpr std::size_t kBytesPerHexLine = 32;

// A value that does not fit its property; the reader adds line and name.
struct ValueError {
  std::string message;
};

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsIdentifier(std::string_view s) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (s.empty() || !letter(s[0])) return false;
  for (char c : s)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

std::int32_t ReadInteger(std::string_view text, std::int32_t low, std::int32_t high) {
  std::int32_t value = 0;
  if (!TryStrToInt(std::string(text), value)) throw ValueError{"'" + std::string(text) + "' is not an integer"};
  if (value < low || value > high)
    throw ValueError{std::to_string(value) + " lies outside " + std::to_string(low) + ".." + std::to_string(high)};
  return value;
}

// One published property: its text when it differs from its default, and how
// a text is applied through the setter.
struct TPublished {
  std::string_view name;
  std::function<std::optional<std::string>(const TToneGen&)> text;
  std::function<void(TToneGen&, std::string_view)> apply;
};

using Int16Get = std::int16_t (TToneGen::*)() const;
using Int16Set = void (TToneGen::*)(std::int16_t);

TPublished Int16Property(std::string_view name, Int16Get get, Int16Set set, std::optional<std::int16_t> byDefault) {
  return {name,
          [=](const TToneGen& gen) -> std::optional<std::string> {
            const std::int16_t value = (gen.*get)();
            if (byDefault && value == *byDefault) return std::nullopt;
            return std::to_string(value);
          },
          [=](TToneGen& gen, std::string_view text) {
            (gen.*set)(static_cast<std::int16_t>(ReadInteger(text, std::numeric_limits<std::int16_t>::min(),
                                                             std::numeric_limits<std::int16_t>::max())));
          }};
}

TPublished BoolProperty(std::string_view name, bool (TToneGen::*get)() const, void (TToneGen::*set)(bool),
                        bool byDefault) {
  return {name,
          [=](const TToneGen& gen) -> std::optional<std::string> {
            const bool value = (gen.*get)();
            if (value == byDefault) return std::nullopt;
            return value ? "True" : "False";
          },
          [=](TToneGen& gen, std::string_view text) {
            if (SameText(text, "True")) (gen.*set)(true);
            else if (SameText(text, "False")) (gen.*set)(false);
            else throw ValueError{"'" + std::string(text) + "' is not True or False"};
          }};
}

// Enumerations go by name. A stored value without a name (the partial stream
// can deliver any 8-bit waveform) is written as its ordinal and read back as
// one, up to the highest ordinal the property's setter accepts.
template <typename E>
TPublished EnumProperty(std::string_view name, E (TToneGen::*get)() const, void (TToneGen::*set)(E),
                        std::span<const std::string_view> names, std::string_view type, std::optional<E> byDefault,
                        int highestOrdinal = 255) {
  return {name,
          [=](const TToneGen& gen) -> std::optional<std::string> {
            const E value = (gen.*get)();
            if (byDefault && value == *byDefault) return std::nullopt;
            if (static_cast<std::size_t>(value) < names.size()) return std::string(names[value]);
            return std::to_string(static_cast<int>(value));
          },
          [=](TToneGen& gen, std::string_view text) {
            for (std::size_t i = 0; i < names.size(); ++i)
              if (SameText(text, names[i])) return (gen.*set)(static_cast<E>(i));
            if (!text.empty() && text[0] >= '0' && text[0] <= '9') {
              (gen.*set)(static_cast<E>(ReadInteger(text, 0, highestOrdinal)));
              return;
            }
            throw ValueError{"'" + std::string(text) + "' is not a " + std::string(type) + " value"};
          }};
}

TPublished FloatProperty(std::string_view name, float (TToneGen::*get)() const, void (TToneGen::*set)(float)) {
  return {name,
          [=](const TToneGen& gen) -> std::optional<std::string> {
            char buffer[64];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, (gen.*get)());
            return std::string(buffer, result.ptr);
          },
          [=](TToneGen& gen, std::string_view text) {
            float value = 0;
            const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
            if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
              throw ValueError{"'" + std::string(text) + "' is not a 32-bit floating-point number"};
            (gen.*set)(value);
          }};
}

constexpr std::string_view kWaveNames[] = {"tgSine", "tgSquare", "tgTriangle", "tgSawtooth", "tgNoise"};
constexpr std::string_view kResolutionNames[] = {"tg16Bit", "tg8Bit"};
constexpr std::string_view kQualityNames[] = {"tgHiQ", "tgLoQ"};
constexpr std::string_view kLevelNames[] = {"tgAMLevel1", "tgAMLevel2", "tgAMLevel3", "tgAMLevel4",
                                            "tgAMLevel5", "tgAMLevel6", "tgAMLevel7", "tgAMLevel8"};

// Published order, which is also the order in which a stored description
// feeds the setters: AMLevel selects the entry that the three copies then
// write, and AMArrayData, last, replaces the whole table.
const std::vector<TPublished>& PublishedProperties() {
  static const std::vector<TPublished> table = {
      Int16Property("Frequency", &TToneGen::Frequency, &TToneGen::SetFrequency, 440),
      Int16Property("Duration", &TToneGen::Duration, &TToneGen::SetDuration, 100),
      EnumProperty<TTGWave>("Waveform", &TToneGen::Waveform, &TToneGen::SetWaveform, kWaveNames, "TTGWave", tgSine),
      Int16Property("Attack", &TToneGen::Attack, &TToneGen::SetAttack, 10),
      Int16Property("Hold", &TToneGen::Hold, &TToneGen::SetHold, 5),
      Int16Property("Decay", &TToneGen::Decay, &TToneGen::SetDecay, 20),
      Int16Property("Sustain", &TToneGen::Sustain, &TToneGen::SetSustain, 50),
      Int16Property("Release", &TToneGen::Release, &TToneGen::SetRelease, 30),
      BoolProperty("Async", &TToneGen::Async, &TToneGen::SetAsync, true),
      BoolProperty("Loop", &TToneGen::Loop, &TToneGen::SetLoop, false),
      EnumProperty<TTGResolution>("Resolution", &TToneGen::Resolution, &TToneGen::SetResolution, kResolutionNames,
                                  "TTGResolution", tg16Bit),
      EnumProperty<TTGQuality>("Quality", &TToneGen::Quality, &TToneGen::SetQuality, kQualityNames, "TTGQuality",
                               tgHiQ),
      Int16Property("LeftVolume", &TToneGen::LeftVolume, &TToneGen::SetLeftVolume, 100),
      Int16Property("RightVolume", &TToneGen::RightVolume, &TToneGen::SetRightVolume, 100),
      BoolProperty("Stereo", &TToneGen::Stereo, &TToneGen::SetStereo, false),
      EnumProperty<TTGAMLevel>("AMLevel", &TToneGen::AMLevel, &TToneGen::SetAMLevel, kLevelNames, "TTGAMLevel",
                               tgAMLevel1, kPartialCount - 1),
      Int16Property("AMAmplitude", &TToneGen::AMAmplitude, &TToneGen::SetAMAmplitude, std::nullopt),
      EnumProperty<TTGWave>("AMWaveform", &TToneGen::AMWaveform, &TToneGen::SetAMWaveform, kWaveNames, "TTGWave",
                            std::nullopt),
      FloatProperty("AMFrequency", &TToneGen::AMFrequency, &TToneGen::SetAMFrequency),
      BoolProperty("AMUseMultiplier", &TToneGen::AMUseMultiplier, &TToneGen::SetAMUseMultiplier, true),
  };
  return table;
}

// Collects the binary properties a class declares through DefineProperties.
class TBinaryProperties : public platform::TFiler {
 public:
  struct Entry {
    std::string name;
    StreamProc reader;
    StreamProc writer;
    bool hasData;
  };

  explicit TBinaryProperties(TToneGen& gen) { gen.DefineProperties(*this); }

  void DefineBinaryProperty(const std::string& name, StreamProc reader, StreamProc writer, bool hasData) override {
    entries.push_back({name, std::move(reader), std::move(writer), hasData});
  }

  std::vector<Entry> entries;
};

char HexChar(unsigned nibble) { return "0123456789ABCDEF"[nibble & 0xF]; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

class TLoadingScope {
 public:
  explicit TLoadingScope(TToneGen& gen) : gen_(gen) { gen_.SetLoading(true); }
  ~TLoadingScope() { gen_.SetLoading(false); }
  TLoadingScope(const TLoadingScope&) = delete;
  TLoadingScope& operator=(const TLoadingScope&) = delete;

 private:
  TToneGen& gen_;
};

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

EDescriptionError::EDescriptionError(int line, std::string property, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ": " + (property.empty() ? "" : property + ": ") + message),
      line_(line),
      property_(std::move(property)) {}

std::string WriteDescription(TToneGen& gen) {
  std::string out = "object ";
  if (!gen.Name().empty()) out += gen.Name() + ": ";
  out += std::string(kClassName) + "\n";
  for (const TPublished& property : PublishedProperties())
    if (const auto text = property.text(gen)) out += "  " + std::string(property.name) + " = " + *text + "\n";

  for (const auto& binary : TBinaryProperties(gen).entries) {
    if (!binary.hasData) continue;
    platform::TMemoryStream stream;
    binary.writer(stream);
    const std::vector<std::uint8_t>& bytes = stream.Bytes();
    out += "  " + binary.name + " = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (i % kBytesPerHexLine == 0) out += "\n    ";
      out += HexChar(bytes[i] >> 4);
      out += HexChar(bytes[i]);
    }
    out += "}\n";
  }
  out += "end\n";
  return out;
}

void ReadDescription(const std::string& text, TToneGen& gen) {
  const std::vector<std::string_view> lines = SplitLines(text);
  std::size_t index = 0;
  auto lineNumber = [&] { return static_cast<int>(index) + 1; };
  auto skipBlank = [&] {
    while (index < lines.size() && Trim(lines[index]).empty()) ++index;
  };

  TLoadingScope loading(gen);

  skipBlank();
  if (index == lines.size()) throw EDescriptionError(lineNumber(), "", "no object in the description");
  {
    std::string_view header = Trim(lines[index]);
    if (header.size() < 7 || !SameText(header.substr(0, 6), "object") || (header[6] != ' ' && header[6] != '\t'))
      throw EDescriptionError(lineNumber(), "", "expected 'object Name: TToneGen'");
    header = Trim(header.substr(7));
    std::string_view name;
    std::string_view type = header;
    if (const std::size_t colon = header.find(':'); colon != std::string_view::npos) {
      name = Trim(header.substr(0, colon));
      type = Trim(header.substr(colon + 1));
      if (!IsIdentifier(name)) throw EDescriptionError(lineNumber(), "", "'" + std::string(name) + "' is not a name");
    }
    if (!SameText(type, kClassName))
      throw EDescriptionError(lineNumber(), "", "'" + std::string(type) + "' is not " + std::string(kClassName));
    if (!name.empty()) gen.SetName(std::string(name));
    ++index;
  }

  const TBinaryProperties binaries(gen);
  for (;;) {
    skipBlank();
    if (index == lines.size()) throw EDescriptionError(lineNumber(), "", "the description ends without 'end'");
    const std::string_view line = Trim(lines[index]);
    if (SameText(line, "end")) break;
    const int propertyLine = lineNumber();

    const std::size_t equals = line.find('=');
    const std::string_view nameView = Trim(line.substr(0, equals));
    if (equals == std::string_view::npos || !IsIdentifier(nameView))
      throw EDescriptionError(propertyLine, "", "expected 'Name = Value'");
    const std::string name(nameView);
    const std::string_view value = Trim(line.substr(equals + 1));
    ++index;

    const TPublished* published = nullptr;
    for (const TPublished& property : PublishedProperties())
      if (SameText(property.name, name)) published = &property;
    const TBinaryProperties::Entry* binary = nullptr;
    for (const auto& entry : binaries.entries)
      if (SameText(entry.name, name)) binary = &entry;
    if (published == nullptr && binary == nullptr)
      throw EDescriptionError(propertyLine, name, "unknown property of " + std::string(kClassName));

    if (published != nullptr) {
      if (value.empty()) throw EDescriptionError(propertyLine, name, "no value");
      try {
        published->apply(gen, value);
      } catch (const ValueError& error) {
        throw EDescriptionError(propertyLine, name, error.message);
      }
      continue;
    }

    // Binary data: hex digits between braces, over as many lines as it takes.
    if (value.empty() || value[0] != '{') throw EDescriptionError(propertyLine, name, "expected '{' and hex bytes");
    std::vector<std::uint8_t> bytes;
    std::string_view rest = value.substr(1);
    int restLine = propertyLine;
    int high = -1;
    for (;;) {
      bool closed = false;
      for (std::size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == ' ' || c == '\t' || c == '\r') continue;
        if (c == '}') {
          if (!Trim(rest.substr(i + 1)).empty())
            throw EDescriptionError(restLine, name, "text after the closing '}'");
          closed = true;
          break;
        }
        const int nibble = HexValue(c);
        if (nibble < 0) throw EDescriptionError(restLine, name, std::string("'") + c + "' is not a hex digit");
        if (high < 0) {
          high = nibble;
        } else {
          bytes.push_back(static_cast<std::uint8_t>(high << 4 | nibble));
          high = -1;
        }
      }
      if (closed) break;
      if (index == lines.size()) throw EDescriptionError(restLine, name, "truncated data: no closing '}'");
      restLine = lineNumber();
      rest = lines[index++];
    }
    if (high >= 0) throw EDescriptionError(propertyLine, name, "an odd number of hex digits");
    platform::TMemoryStream stream(std::move(bytes));
    try {
      binary->reader(stream);
    } catch (const platform::EReadError& error) {
      throw EDescriptionError(propertyLine, name, std::string("truncated data: ") + error.what());
    }
  }

  ++index;
  skipBlank();
  if (index != lines.size()) throw EDescriptionError(lineNumber(), "", "text after 'end'");
}
