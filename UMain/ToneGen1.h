// The stored description of the main window's tone generator.
#pragma once

// Every property at its default but the partial copies, which have none and are
// always stored, and the partial table, stored as the reset table: all partial
// amplitudes 0, so its tones have the fundamental alone.
inline constexpr const char* kToneGen1Description = R"(object ToneGen1: TToneGen
  AMAmplitude = 0
  AMWaveform = tgSine
  AMFrequency = 0.5
  AMArrayData = {
    0700000000000000000000000000003F00000000000000000000803F00000000
    000000000000C03F000000000000000000000040000000000000000000002040
    0000000000000000000040400000000000000000000060400000000000000000
    00008040}
end
)";
