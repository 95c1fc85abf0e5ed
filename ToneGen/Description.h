// The stored description of a tone generator: its properties as readable text,
// in the toolkit's text form of a window description.
//
//   object ToneGen1: TToneGen
//     Frequency = 15000
//     AMAmplitude = 0
//     AMWaveform = tgSine
//     AMFrequency = 0.5
//     AMArrayData = {
//       0700000000000000000000000000000000000000000000000000000000000000
//       ...
//       00008040}
//   end
//
// Published properties come first in published order, each omitted while it
// holds its default (AMAmplitude, AMWaveform and AMFrequency have none and are
// always written); then the binary properties the class declares through
// DefineProperties, as hex bytes. Enumerations are written by name, booleans as
// True or False, AMFrequency in the shortest form that reads back to the same
// 32-bit float.
#pragma once

#include <stdexcept>
#include <string>

#include "ToneGen/ToneGen.h"

// A description that cannot be read: an unknown property, a malformed value or
// truncated data. Property() names the property concerned (empty when the
// fault lies outside one, e.g. in the object line).
class EDescriptionError : public std::runtime_error {
 public:
  EDescriptionError(int line, std::string property, const std::string& message);
  int Line() const { return line_; }
  const std::string& Property() const { return property_; }

 private:
  int line_;
  std::string property_;
};

// The description of gen under its Name ("object TToneGen" when it has none).
std::string WriteDescription(TToneGen& gen);

// Applies a description to an existing gen, through its setters and with the
// loading state on (and off again on every path), and takes the object's name.
// Values are applied in the order written; what comes before a fault stays
// applied. Throws EDescriptionError.
void ReadDescription(const std::string& text, TToneGen& gen);
