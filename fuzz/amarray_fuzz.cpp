// The partial table's stream form from any bytes: ReadAMArray either reads or
// raises the stream's read error, and whatever it leaves writes back as a
// 100-byte table that reads back to itself.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ToneGen/ToneGen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TToneGen gen(nullptr);
  platform::TMemoryStream in(std::vector<std::uint8_t>(data, data + size));
  try {
    gen.ReadAMArray(in);
  } catch (const platform::EReadError&) {
  }

  platform::TMemoryStream out;
  gen.WriteAMArray(out);
  if (out.Bytes().size() != 100) __builtin_trap();

  TToneGen copy(nullptr);
  out.Rewind();
  copy.ReadAMArray(out);
  platform::TMemoryStream again;
  copy.WriteAMArray(again);
  if (again.Bytes() != out.Bytes()) __builtin_trap();
  return 0;
}
