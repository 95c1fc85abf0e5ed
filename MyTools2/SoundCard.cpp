#include "MyTools2/MyTools2.h"
#include "platform/SoundPlayer.h"

bool SoundCardPresent() { return platform::SystemSoundPlayer().DeviceCount() != 0; }
