// The standard text-to-integer conversion that fails loudly: the change-time
// and step texts are converted when they are needed, and a text that is not an
// integer ends the handler with "'abc' is not a valid integer value".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws EConvertError when text is not a 32-bit integer.
std::int32_t StrToInt(const std::string& text);
