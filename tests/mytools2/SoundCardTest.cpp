#include <gtest/gtest.h>

#include <cstdint>

#include "MyTools2/MyTools2.h"
#include "platform/capture/CapturePlayer.h"

namespace {

TEST(SoundCardPresent, FollowsTheNumberOfOutputDevices) {
  platform::ScopedCapturePlayer player;
  const struct {
    std::uint32_t devices;
    bool present;
  } cases[] = {{0, false}, {1, true}, {2, true}, {0xFFFFFFFF, true}};
  for (const auto& c : cases) {
    player.devices = c.devices;
    EXPECT_EQ(SoundCardPresent(), c.present) << c.devices << " devices";
  }
}

TEST(SoundCardPresent, PlaysNothing) {
  platform::ScopedCapturePlayer player;
  SoundCardPresent();
  EXPECT_TRUE(player.requests.empty());
  EXPECT_TRUE(player.volumeWrites.empty());
}

}  // namespace
