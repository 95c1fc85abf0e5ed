// TToneGen: note names, and the text-to-integer conversion they rest on.
#include <cmath>
#include <cstdint>
#include <string>

#include "ToneGen/ToneGen.h"

namespace {

// Semitone offsets of the letters above the A of their octave: octaves are
// counted from A, so C of an octave lies above its B.
constexpr std::int32_t kLetterOffset[7] = {0, 2, 3, 5, 7, 8, 10};  // A B C D E F G

constexpr std::int32_t kHighestNoteNumber = 121;
constexpr std::int32_t kNoteA440 = 48;
constexpr std::int32_t kLowestHz = 20;
constexpr std::int32_t kHighestHz = 20000;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool TryStrToInt(const std::string& text, std::int32_t& value) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = false;
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i == n) return false;  // no digits at all

  // Hexadecimal digits spell the 32-bit pattern (so $FFFFFFFF is -1); decimal
  // digits must give a value in the signed 32-bit range.
  const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  std::uint64_t magnitude = 0;
  for (; i < n; ++i) {
    const int digit = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) return false;
    magnitude = magnitude * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit);
    if (magnitude > limit) return false;
  }
  auto bits = static_cast<std::uint32_t>(magnitude);
  if (negative) bits = 0u - bits;
  value = static_cast<std::int32_t>(bits);
  return true;
}

std::int32_t NoteToFrequency(const std::string& text, std::int32_t& octave) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  std::string s;
  s.reserve(last - first);
  for (std::size_t i = first; i < last; ++i) s += ToUpperAscii(text[i]);

  std::size_t pos = 0;
  auto at = [&](std::size_t k) { return pos + k < s.size() ? s[pos + k] : '\0'; };
  std::int64_t n = octave;  // wide, so that a caller's odd octave cannot overflow
  std::int64_t note = 0;

  if (at(0) == 'N') {
    std::int32_t number = 0;
    if (!TryStrToInt(s.substr(1), number) || number < 0 || number > kHighestNoteNumber) return 0;
    note = number;
    pos = s.size();
  } else {
    if (at(0) == 'O') {
      if (at(1) < '0' || at(1) > '9') return 0;
      n = at(1) - '0';
      pos += 2;
    } else {
      for (; at(0) == '<' || at(0) == '>'; ++pos) {
        if (at(0) == '<' && n > 0) --n;
        if (at(0) == '>' && n < 9) ++n;
      }
    }
    const char letter = at(0);
    if (letter < 'A' || letter > 'G') return 0;
    ++pos;
    std::int64_t offset = kLetterOffset[letter - 'A'];
    if (at(0) == '+' || at(0) == '#') {
      if (letter == 'B' || letter == 'E') return 0;
      ++offset;
      ++pos;
    } else if (at(0) == '-') {
      if (letter == 'C' || letter == 'F') return 0;
      ++pos;
      if (--offset < 0) {  // A flat is the G sharp of the octave below
        offset = 11;
        if (--n < 0) return 0;
      }
    }
    note = offset + 12 * n;
  }
  if (pos != s.size()) return 0;
  octave = static_cast<std::int32_t>(n);

  const double hz = std::trunc(440.0 * std::pow(2.0, static_cast<double>(note - kNoteA440) / 12.0) + 0.5);
  if (!(hz >= kLowestHz && hz <= kHighestHz)) return 0;
  return static_cast<std::int32_t>(hz);
}

std::int32_t TToneGen::SetNote(const std::string& text) {
  std::int32_t octave = FOctave;
  const std::int32_t hz = NoteToFrequency(text, octave);
  if (hz <= 0) return 0;
  SetFrequency(static_cast<std::int16_t>(hz));
  FOctave = octave;
  return hz;
}

float TToneGen::SetAMNote(TTGAMLevel level, const std::string& text) {
  if (level >= kPartialCount) return 0.0f;
  std::int32_t octave = FPartialOctave[level];
  const std::int32_t hz = NoteToFrequency(text, octave);
  if (hz <= 0) return 0.0f;
  float x = static_cast<float>(hz);
  // A multiplier keeps the interval to the fundamental, not the pitch.
  if (FAMUseMultiplier) x = x / static_cast<float>(FFrequency);
  FPartialFrequency[level] = x;
  FPartialOctave[level] = octave;
  FWaveChanged = true;
  return x;
}
