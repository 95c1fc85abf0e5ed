// Note texts and integer texts from anywhere: the parsers must never crash,
// and what they accept must lie in range.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ToneGen/ToneGen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the starting octave, odd ones outside 0..9 included.
  const auto start = static_cast<std::int32_t>(static_cast<std::int8_t>(data[0]));
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  std::int32_t value = 0;
  (void)TryStrToInt(text, value);

  std::int32_t octave = start;
  const std::int32_t hz = NoteToFrequency(text, octave);
  if (hz != 0 && (hz < 20 || hz > 20000)) __builtin_trap();
  if (start >= 0 && start <= 9 && (octave < 0 || octave > 9)) __builtin_trap();

  TToneGen gen(nullptr);
  const std::int32_t set = gen.SetNote(text);
  if (set != 0 && gen.Frequency() != set) __builtin_trap();
  (void)gen.SetAMNote(static_cast<TTGAMLevel>(data[0] & 7), text);
  return 0;
}
