// Stored descriptions from any text: the reader either applies them or raises
// its own error, always leaves the loading state off, and what it accepted
// writes back to a description that reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ToneGen/Description.h"
#include "ToneGen/ToneGen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TToneGen gen(nullptr);
  bool accepted = true;
  try {
    ReadDescription(text, gen);
  } catch (const EDescriptionError&) {
    accepted = false;
  }
  if (gen.Loading()) __builtin_trap();
  if (!accepted) return 0;

  const std::string written = WriteDescription(gen);
  TToneGen copy(nullptr);
  ReadDescription(written, copy);
  if (WriteDescription(copy) != written) __builtin_trap();
  return 0;
}
