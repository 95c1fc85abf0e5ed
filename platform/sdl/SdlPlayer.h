// The system sound player on SDL2's audio output, with the program's own
// per-channel output volume applied in software.
#pragma once

#include <memory>

#include "platform/SoundPlayer.h"

namespace platform {

// Always returns a usable player: without an audio driver or device it reports
// no devices and every play is silent.
std::unique_ptr<SoundPlayer> OpenSdlPlayer();

}  // namespace platform
