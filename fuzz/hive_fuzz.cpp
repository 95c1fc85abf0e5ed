// The hive parser on any input: no crash, no leak, and whatever it accepts is
// written back in a form that reads back to the same hive and the same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Registry.h"
#include "platform/registry/RegFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform;
  RegParseError error;
  auto keys = ParseReg(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!keys) {
    if (error.line < 1 || error.message.empty()) __builtin_trap();
    return 0;
  }
  const std::string text = FormatReg(*keys);
  auto again = ParseReg(text, error);
  if (!again || *again != *keys || FormatReg(*again) != text) __builtin_trap();

  // Every value as the accessor reads it: a number or one of its errors.
  MemoryRegistry store;
  store.keys = std::move(*keys);
  for (const auto& [path, values] : store.keys) {
    TRegistry reg(store);
    if (!reg.OpenKey("\\" + path, false)) __builtin_trap();
    for (const auto& entry : values) {
      try {
        reg.ReadInteger(entry.first);
      } catch (const ERegistryException&) {
      }
    }
  }
  return 0;
}
