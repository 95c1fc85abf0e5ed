// The player on SDL's real audio path. The disk driver writes every frame the
// device receives to a file (SDL_DISKAUDIODELAY=0: far faster than real time),
// so the tests read back exactly what would have reached the speaker.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <thread>

#include "TestAudio.h"
#include "ToneGen/ToneGen.h"
#include "platform/sdl/SdlPlayer.h"

namespace {

using namespace platform;
using namespace playertest;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kOnce = SND_MEMORY;
constexpr std::uint32_t kAsync = SND_MEMORY | SND_ASYNC;
constexpr std::uint32_t kLoop = SND_MEMORY | SND_ASYNC | SND_LOOP;
constexpr std::size_t kSecondBytes = 96000 * 4;  // one second of 96 kHz 16-bit stereo

const std::span<const std::uint8_t> kStop;

// What the device received, with the sound located in it.
struct Capture {
  Bytes bytes;

  // Where a sound that starts with the given data begins: the leading
  // silence (written while the device was opening) is skipped.
  std::size_t Start(const Bytes& data) const {
    const auto first = [](const Bytes& b) {
      return static_cast<std::size_t>(
          std::find_if(b.begin(), b.end(), [](std::uint8_t x) { return x != 0; }) - b.begin());
    };
    const std::size_t lead = first(bytes), inData = first(data);
    return lead >= inData ? lead - inData : 0;
  }
  // How many bytes from `from` on are the data repeated from its start.
  std::size_t Repeats(std::size_t from, const Bytes& data) const {
    std::size_t n = 0;
    while (from + n < bytes.size() && bytes[from + n] == data[n % data.size()]) ++n;
    return n;
  }
  bool Holds(std::size_t from, const Bytes& data) const {
    return from + data.size() <= bytes.size() &&
           std::equal(data.begin(), data.end(), bytes.begin() + static_cast<long>(from));
  }
  bool SilentFrom(std::size_t from) const {
    return std::all_of(bytes.begin() + static_cast<long>(std::min(from, bytes.size())), bytes.end(),
                       [](std::uint8_t x) { return x == 0; });
  }
  // Bytes of silence from `from` to the end, or 0 if anything sounds there.
  std::size_t SilenceFrom(std::size_t from) const {
    return from <= bytes.size() && SilentFrom(from) ? bytes.size() - from : 0;
  }
};

class DiskPlayer : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(testing::TempDir()) /
           ("tolvane-player-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    file_ = dir_ / "device.raw";
    env_.Set("SDL_AUDIODRIVER", "disk");
    env_.Set("SDL_DISKAUDIOFILE", file_.string());
    env_.Set("SDL_DISKAUDIODELAY", "0");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Lets the device run until it has written `bytes` more; gives up (and
  // fails) only after a long time, so a stalled device cannot hang the test.
  void Run(std::uintmax_t bytes) {
    const std::uintmax_t target = SizeOf(file_) + bytes;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (SizeOf(file_) < target) {
      if (std::chrono::steady_clock::now() > giveUp) {
        ADD_FAILURE() << "the device wrote nothing for 30 s";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  Capture Captured() const { return {ReadAll(file_)}; }

  ScopedEnv env_;
  std::filesystem::path dir_, file_;
};

// The program's running tone, end to end: the tone generator's own image,
// looped through SDL's real audio path.
TEST_F(DiskPlayer, LoopedRunningToneReachesTheDeviceRepeatedToTheFrame) {
  const auto player = OpenSdlPlayer();
  ScopedSystemPlayer installed(player.get());
  Bytes data;
  {
    TToneGen tone(nullptr);
    PlayRunningTone(tone);
    ASSERT_EQ(tone.WaveImageSize(), 3840 + 76);
    data.assign(tone.GetDataBuffer() + 44, tone.GetDataBuffer() + 44 + 3840);
    Run(2 * kSecondBytes);
    tone.Stop();
  }  // the image is freed here: a read from it after the stop is caught by AddressSanitizer
  Run(kSecondBytes / 4);

  const Capture out = Captured();
  const std::size_t start = out.Start(data);
  const std::size_t sound = out.Repeats(start, data);
  EXPECT_GE(sound, kSecondBytes);
  EXPECT_EQ(sound % 4, 0u);
  EXPECT_GE(out.SilenceFrom(start + sound), kSecondBytes / 8) << "output after the stop";
  for (int channel : {0, 1}) {
    const auto second = Channel(out.bytes, start, 96000, channel);
    EXPECT_EQ(DominantFrequency(second, 96000, 100), 15000);
  }
}

TEST_F(DiskPlayer, PlayOnceReturnsWhenTheWholeSoundHasReachedTheDevice) {
  // 30 ms that does not start with a silent frame, so its start is plain.
  const Bytes data = ToneData(2, 16, 96000, 3000, 2880, 0.7);
  const Bytes image = MakeImage(2, 16, 96000, data);
  const auto player = OpenSdlPlayer();
  ASSERT_TRUE(player->PlaySound(image, kOnce));
  const Capture atReturn = Captured();
  const std::size_t start = atReturn.Start(data);
  EXPECT_TRUE(atReturn.Holds(start, data));
  EXPECT_TRUE(atReturn.SilentFrom(start + data.size()));
}

TEST_F(DiskPlayer, AsyncOnceReturnsAtOnceAndPlaysTheSoundOnce) {
  const Bytes data = ToneData(2, 16, 96000, 3000, 2880, 0.7);
  const Bytes image = MakeImage(2, 16, 96000, data);
  {
    const auto player = OpenSdlPlayer();
    ASSERT_TRUE(player->PlaySound(image, kAsync));
    Run(kSecondBytes);
  }
  const Capture out = Captured();
  const std::size_t start = out.Start(data);
  EXPECT_TRUE(out.Holds(start, data));
  EXPECT_TRUE(out.SilentFrom(start + data.size()));
}

TEST_F(DiskPlayer, VolumeScalesEachChannelOfTheSoundThatIsPlaying) {
  const Bytes data = RunningToneData();
  const Bytes image = MakeImage(2, 16, 96000, data);
  {
    const auto player = OpenSdlPlayer();
    ASSERT_TRUE(player->PlaySound(image, kLoop));
    Run(kSecondBytes);
    EXPECT_TRUE(player->SetVolume(0, 0xFFFF7FFF));
    Run(kSecondBytes);
    player->PlaySound(kStop, 0);
  }
  const Capture out = Captured();
  const std::size_t start = out.Start(data);
  const std::size_t frames = (out.bytes.size() - start) / 4;
  const auto left = Channel(out.bytes, start, frames, 0);
  const auto right = Channel(out.bytes, start, frames, 1);
  const auto dataLeft = Channel(data, 0, 960, 0);
  const auto dataRight = Channel(data, 0, 960, 1);

  // The right channel stays at full level: bit for bit the data, up to the stop.
  std::size_t sound = 0;
  while (sound < frames && right[sound] == dataRight[sound % 960]) ++sound;
  EXPECT_GE(sound, 96000u * 2 - 4096);
  // The left channel is the data until the change, the data at half level after.
  std::size_t change = 0;
  while (change < sound && left[change] == dataLeft[change % 960]) ++change;
  EXPECT_GE(change, 96000u - 4096);
  EXPECT_GE(sound - change, 96000u / 2);
  for (std::size_t i = change; i < sound; ++i)
    ASSERT_NEAR(left[i], dataLeft[i % 960] * 32767 / 65535, 1) << "frame " << i;
}

TEST_F(DiskPlayer, RefusedImagesPlayNothing) {
  const Bytes data = RunningToneData();
  Bytes notRiff = MakeImage(2, 16, 96000, data);
  notRiff[0] = 'r';
  struct Case {
    const char* what;
    Bytes image;
    std::uint32_t flags[2];
  };
  const Case cases[] = {
      {"48000 Hz", MakeImage(2, 16, 48000, data), {kLoop, kOnce}},
      {"24 bits", MakeImage(2, 24, 96000, data), {kLoop, kOnce}},
      {"not RIFF", notRiff, {kLoop, kOnce}},
      {"not from memory", MakeImage(2, 16, 96000, data), {SND_ASYNC | SND_LOOP, SND_SYNC}},
  };
  const auto player = OpenSdlPlayer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::uint32_t flags : c.flags) EXPECT_FALSE(player->PlaySound(c.image, flags));
  }
  // The device is opened only for something to play.
  EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(DiskPlayer, EveryRequestFirstStopsTheLoop) {
  const Bytes data = RunningToneData();
  const Bytes image = MakeImage(2, 16, 96000, data);
  {
    const auto player = OpenSdlPlayer();
    ASSERT_TRUE(player->PlaySound(image, kLoop));
    Run(kSecondBytes);
    EXPECT_FALSE(player->PlaySound(MakeImage(2, 16, 48000, data), kLoop));
    Run(kSecondBytes);
  }
  const Capture out = Captured();
  const std::size_t start = out.Start(data);
  const std::size_t sound = out.Repeats(start, data);
  EXPECT_GE(sound, kSecondBytes - 4 * 4096);
  EXPECT_GE(out.SilenceFrom(start + sound), kSecondBytes / 2);
}

// The new sound takes over from one callback to the next, and the old image
// may be freed as soon as the request returns.
TEST_F(DiskPlayer, ANewRequestLetsTheCallerFreeTheOldImageAtOnce) {
  const Bytes first = RunningToneData();
  const Bytes second = ToneData(2, 16, 96000, 3000, 960, 0.7);
  auto a = std::make_unique<Bytes>(MakeImage(2, 16, 96000, first));
  auto b = std::make_unique<Bytes>(MakeImage(2, 16, 96000, second));
  {
    const auto player = OpenSdlPlayer();
    ASSERT_TRUE(player->PlaySound(*a, kLoop));
    Run(kSecondBytes / 2);
    ASSERT_TRUE(player->PlaySound(*b, kLoop));
    a.reset();  // freed: a read from it now is caught by AddressSanitizer
    Run(kSecondBytes / 2);
    player->PlaySound(kStop, 0);
    b.reset();
    Run(kSecondBytes / 4);
  }
  const Capture out = Captured();
  const std::size_t start = out.Start(first);
  // Whole frames: the first bytes of the second sound may match what the
  // first would have gone on with.
  const std::size_t played1 = out.Repeats(start, first) / 4 * 4;
  const std::size_t played2 = out.Repeats(start + played1, second);
  EXPECT_GE(played1, kSecondBytes / 2 - 4 * 4096);
  EXPECT_GE(played2, kSecondBytes / 2 - 4 * 4096);
  EXPECT_GE(out.SilenceFrom(start + played1 + played2), kSecondBytes / 8);
}

TEST_F(DiskPlayer, AnImageOfAnotherFormatIsConvertedOnTheOpenDevice) {
  const Bytes image96 = MakeImage(2, 16, 96000, RunningToneData());
  const Bytes image44 = MakeImage(1, 8, 44100, ToneData(1, 8, 44100, 1000, 441));
  const auto player = OpenSdlPlayer();
  ASSERT_TRUE(player->PlaySound(image96, kOnce));  // opens the device at 96 kHz
  const auto before = static_cast<std::size_t>(SizeOf(file_));
  ASSERT_TRUE(player->PlaySound(image44, kLoop));
  Run(kSecondBytes);
  player->PlaySound(kStop, 0);
  const Capture out = Captured();
  // The second sound begins where the silence after the first one ends.
  const auto begin = std::find_if(out.bytes.begin() + static_cast<long>(before), out.bytes.end(),
                                  [](std::uint8_t x) { return x != 0; });
  const auto from = static_cast<std::size_t>(begin - out.bytes.begin()) / 4 * 4 + kSecondBytes / 8;
  ASSERT_GE(out.bytes.size(), from + kSecondBytes / 2);
  for (int channel : {0, 1}) {
    const auto x = Channel(out.bytes, from, 96000 / 2, channel);
    EXPECT_GT(ToneShare(x, 1000, 96000), 0.999);
  }
}

TEST_F(DiskPlayer, ADeviceThatFailsToOpenIsTriedAgainAtTheNextPlay) {
  env_.Set("SDL_DISKAUDIOFILE", (dir_ / "missing" / "device.raw").string());
  const Bytes data = RunningToneData();
  const Bytes image = MakeImage(2, 16, 96000, data);
  const auto player = OpenSdlPlayer();
  EXPECT_FALSE(player->PlaySound(image, kLoop));
  EXPECT_FALSE(player->PlaySound(image, kOnce));
  std::filesystem::create_directories(dir_ / "missing");
  EXPECT_TRUE(player->PlaySound(image, kOnce));
  const Capture out{ReadAll(dir_ / "missing" / "device.raw")};
  EXPECT_TRUE(out.Holds(out.Start(data), data));
}

TEST_F(DiskPlayer, ALostDeviceIsReopenedAtTheNextRequest) {
  // Every write to /dev/full fails, which SDL reports as the device gone.
  env_.Set("SDL_DISKAUDIOFILE", "/dev/full");
  const Bytes data = RunningToneData();
  const Bytes image = MakeImage(2, 16, 96000, data);
  const auto player = OpenSdlPlayer();
  ASSERT_TRUE(player->PlaySound(image, kLoop));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  player->PlaySound(image, kOnce);  // silent, and it comes back
  player->PlaySound(image, kLoop);

  env_.Set("SDL_DISKAUDIOFILE", file_.string());
  // The loss is noticed when SDL gets round to writing; ask until the new
  // device is there, as a user pressing Run again would.
  for (int attempt = 0; attempt < 300 && SizeOf(file_) == 0; ++attempt) {
    player->PlaySound(image, kLoop);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Run(kSecondBytes);
  player->PlaySound(kStop, 0);
  const Capture out = Captured();
  EXPECT_GE(out.Repeats(out.Start(data), data), kSecondBytes / 2);
}

struct NoDevice {
  const char* driver;
  std::uint32_t devices;
};

TEST(SdlPlayer, WithoutAnAudioDriverItHasNoDeviceAndPlaysNothing) {
  ScopedEnv env;
  env.Set("SDL_AUDIODRIVER", "no-such-driver");
  const Bytes image = MakeImage(2, 16, 96000, RunningToneData());
  const auto player = OpenSdlPlayer();
  std::uint32_t word = 7;
  EXPECT_EQ(player->DeviceCount(), 0u);
  EXPECT_FALSE(player->GetDevCaps(0, word));
  EXPECT_FALSE(player->GetVolume(0, word));
  EXPECT_EQ(word, 7u);
  EXPECT_FALSE(player->SetVolume(0, 0x80008000));
  EXPECT_FALSE(player->PlaySound(image, kLoop));
  EXPECT_FALSE(player->PlaySound(image, kOnce));  // returns: there is nothing to wait for
  EXPECT_FALSE(player->PlaySound(kStop, 0));
}

TEST(SdlPlayer, ReportsItsDevicesWithSeparateChannelVolumes) {
  ScopedEnv env;
  env.Set("SDL_AUDIODRIVER", "dummy");
  const auto player = OpenSdlPlayer();
  const std::uint32_t devices = player->DeviceCount();
  ASSERT_GE(devices, 1u);
  std::uint32_t support = 0, word = 0;
  ASSERT_TRUE(player->GetDevCaps(0, support));
  EXPECT_EQ(support & WAVECAPS_LRVOLUME, WAVECAPS_LRVOLUME);
  EXPECT_FALSE(player->GetDevCaps(devices, support));

  ASSERT_TRUE(player->GetVolume(0, word));
  EXPECT_EQ(word, 0xFFFFFFFFu);  // the program's own level starts at full
  EXPECT_TRUE(player->SetVolume(0, 0x12345678));
  ASSERT_TRUE(player->GetVolume(0, word));
  EXPECT_EQ(word, 0x12345678u);
  EXPECT_FALSE(player->GetVolume(devices, word));
}

TEST(SdlPlayer, PlaysOnTheRealTimeDummyDevice) {
  ScopedEnv env;
  env.Set("SDL_AUDIODRIVER", "dummy");
  const Bytes image = MakeImage(2, 16, 96000, RunningToneData());
  const auto player = OpenSdlPlayer();
  EXPECT_TRUE(player->PlaySound(image, kOnce));
  EXPECT_TRUE(player->PlaySound(image, kLoop));
  EXPECT_FALSE(player->PlaySound(kStop, 0));
}

// The player must not take the program's signals: a kill ends it as before.
TEST(SdlPlayerDeathTest, LeavesInterruptAndTerminateToTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Bytes image = MakeImage(2, 16, 96000, RunningToneData());
  for (int signal : {SIGINT, SIGTERM}) {
    EXPECT_EXIT(
        {
          // As a program started from a shell has them, whatever the test
          // runner passed down.
          std::signal(signal, SIG_DFL);
          sigset_t set;
          sigemptyset(&set);
          sigaddset(&set, signal);
          sigprocmask(SIG_UNBLOCK, &set, nullptr);
          setenv("SDL_AUDIODRIVER", "dummy", 1);
          const auto player = OpenSdlPlayer();
          player->PlaySound(image, kLoop);
          std::raise(signal);
          std::this_thread::sleep_for(std::chrono::seconds(5));
          std::exit(0);
        },
        testing::KilledBySignal(signal), "");
  }
}

}  // namespace
