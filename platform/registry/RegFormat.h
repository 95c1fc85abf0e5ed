// The .reg text form of a hive, as a registry editor exports and imports it:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Tolvane2]
//   "SEL_ANIMAL"=dword:00000000
//   "NAME"="text with \\ and \" escaped"
//   "DATA"=hex:01,02,03
//   "OTHER"=hex(b):01,00,00,00,00,00,00,00
//   @="the key's default value"
//
// Reading accepts a UTF-8 byte order mark, CRLF line ends, blank lines, ';'
// comment lines, the older "REGEDIT4" header and hex lists continued over
// lines with a trailing backslash. Comments and the order of keys and values
// are not kept: a hive is written back sorted by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Registry.h"

namespace platform {

inline constexpr std::string_view kRegHeader = "Windows Registry Editor Version 5.00";

struct RegParseError {
  int line = 0;  // 1-based; the first line of a value continued over several
  std::string message;
};

// Keys by full normalised path, e.g. "HKEY_CURRENT_USER\Software\Tolvane2".
// A key written twice is merged; a value written twice keeps the last one.
std::optional<RegKeys> ParseReg(std::string_view text, RegParseError& error);
std::string FormatReg(const RegKeys& keys);

// Whether a key path, value name or text can be written in the .reg form and
// read back unchanged: it holds no line break and no NUL.
bool FitsRegText(std::string_view text);

}  // namespace platform
