// The attack-hold-decay-sustain-release envelope on raw sample data, apart
// from the component so that any data can be shaped and checked.
#pragma once

#include <cstdint>

struct TEnvelopeShares {
  std::int16_t attack;   // percent of the data
  std::int16_t hold;     // percent of the data
  std::int16_t decay;    // percent of the data
  std::int16_t sustain;  // level, percent of full amplitude
  std::int16_t release;  // percent of the data
};

// Shapes dataSize bytes of samples in place: signed 16-bit little-endian, or
// unsigned 8-bit with silence at 128; in stereo a frame's left sample sets the
// value of both. A trailing partial frame is left alone.
void ShapeEnvelope(std::uint8_t* data, std::int32_t dataSize, bool stereo, bool sixteenBit,
                   const TEnvelopeShares& shares);
