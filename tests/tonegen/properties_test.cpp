// The component's properties: defaults, clamping, change flags, the range
// message, and the device volume shared by all instances.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ToneGen/ToneGen.h"
#include "platform/MessageBox.h"
#include "platform/capture/CapturePlayer.h"

namespace {

struct TShown {
  std::string text, caption;
  platform::MessageIcon icon;
};

// Records the message boxes shown while it lives.
class MessageRecorder {
 public:
  MessageRecorder()
      : before_(platform::SetMessageBoxHandler(
            [this](const std::string& text, const std::string& caption, platform::MessageIcon icon) {
              shown.push_back({text, caption, icon});
            })) {}
  ~MessageRecorder() { platform::SetMessageBoxHandler(before_); }
  std::vector<TShown> shown;

 private:
  platform::MessageBoxHandler before_;
};

TEST(Properties, ValuesAfterConstruction) {
  TToneGen t(nullptr);
  EXPECT_TRUE(t.WaveChanged());
  EXPECT_TRUE(t.EnvelopeChanged());
  EXPECT_TRUE(t.EnvelopeApplied());
  EXPECT_TRUE(t.Idle());
  EXPECT_EQ(t.GetDataBuffer(), nullptr);
  EXPECT_EQ(t.WaveImageSize(), 0);
  EXPECT_EQ(t.Frequency(), 440);
  EXPECT_EQ(t.Duration(), 100);
  EXPECT_EQ(t.Waveform(), tgSine);
  EXPECT_EQ(t.Attack(), 10);
  EXPECT_EQ(t.Hold(), 5);
  EXPECT_EQ(t.Decay(), 20);
  EXPECT_EQ(t.Sustain(), 50);
  EXPECT_EQ(t.Release(), 30);
  EXPECT_TRUE(t.Async());
  EXPECT_FALSE(t.Loop());
  EXPECT_EQ(t.Resolution(), tg16Bit);
  EXPECT_EQ(t.Quality(), tgHiQ);
  EXPECT_EQ(t.LeftVolume(), 100);
  EXPECT_EQ(t.RightVolume(), 100);
  EXPECT_EQ(t.DeviceId(), 0u);
  EXPECT_FALSE(t.Stereo());
  EXPECT_EQ(t.AMAmplitude(), 0);
  EXPECT_EQ(t.AMWaveform(), tgSine);
  EXPECT_EQ(t.AMFrequency(), 0.5f);
  EXPECT_TRUE(t.AMUseMultiplier());
  EXPECT_EQ(t.Octave(), 4);
  EXPECT_EQ(t.AMLevel(), tgAMLevel1);
  for (int i = 0; i < kPartialCount; ++i) {
    EXPECT_EQ(t.PartialAmplitude(i), 0);
    EXPECT_EQ(t.PartialWaveform(i), tgSine);
    EXPECT_EQ(t.PartialFrequency(i), (i + 1) / 2.0f);
    EXPECT_EQ(t.PartialOctave(i), 4);
  }
}

enum class TFlag { Wave, Envelope };

TEST(Properties, SettersClampAndRaiseTheirFlag) {
  struct Case {
    const char* name;
    std::function<void(TToneGen&, std::int16_t)> set;
    std::function<int(const TToneGen&)> get;
    std::int16_t value;
    int stored;
    TFlag flag;
  };
  auto setFrequency = [](TToneGen& t, std::int16_t v) { t.SetFrequency(v); };
  auto frequency = [](const TToneGen& t) { return int{t.Frequency()}; };
  auto setDuration = [](TToneGen& t, std::int16_t v) { t.SetDuration(v); };
  auto duration = [](const TToneGen& t) { return int{t.Duration()}; };
  const Case cases[] = {
      {"frequency low", setFrequency, frequency, 5, 20, TFlag::Wave},
      {"frequency high", setFrequency, frequency, 25000, 20000, TFlag::Wave},
      {"frequency same", setFrequency, frequency, 440, 440, TFlag::Wave},
      {"frequency bounds", setFrequency, frequency, 20000, 20000, TFlag::Wave},
      {"duration 0", setDuration, duration, 0, 10, TFlag::Wave},
      {"duration -1", setDuration, duration, -1, 10, TFlag::Wave},
      {"duration max", setDuration, duration, 32767, 32767, TFlag::Wave},
      {"attack", [](TToneGen& t, std::int16_t v) { t.SetAttack(v); },
       [](const TToneGen& t) { return int{t.Attack()}; }, -3, 0, TFlag::Envelope},
      {"hold", [](TToneGen& t, std::int16_t v) { t.SetHold(v); },
       [](const TToneGen& t) { return int{t.Hold()}; }, 101, 100, TFlag::Envelope},
      {"decay", [](TToneGen& t, std::int16_t v) { t.SetDecay(v); },
       [](const TToneGen& t) { return int{t.Decay()}; }, 42, 42, TFlag::Envelope},
      {"sustain", [](TToneGen& t, std::int16_t v) { t.SetSustain(v); },
       [](const TToneGen& t) { return int{t.Sustain()}; }, 150, 100, TFlag::Envelope},
      {"release", [](TToneGen& t, std::int16_t v) { t.SetRelease(v); },
       [](const TToneGen& t) { return int{t.Release()}; }, 30, 30, TFlag::Envelope},
      {"waveform", [](TToneGen& t, std::int16_t v) { t.SetWaveform(static_cast<TTGWave>(v)); },
       [](const TToneGen& t) { return int{t.Waveform()}; }, 3, 3, TFlag::Wave},
      {"resolution", [](TToneGen& t, std::int16_t v) { t.SetResolution(static_cast<TTGResolution>(v)); },
       [](const TToneGen& t) { return int{t.Resolution()}; }, 1, 1, TFlag::Wave},
      {"quality", [](TToneGen& t, std::int16_t v) { t.SetQuality(static_cast<TTGQuality>(v)); },
       [](const TToneGen& t) { return int{t.Quality()}; }, 1, 1, TFlag::Wave},
      {"stereo", [](TToneGen& t, std::int16_t v) { t.SetStereo(v != 0); },
       [](const TToneGen& t) { return int{t.Stereo()}; }, 0, 0, TFlag::Wave},
      {"multiplier", [](TToneGen& t, std::int16_t v) { t.SetAMUseMultiplier(v != 0); },
       [](const TToneGen& t) { return int{t.AMUseMultiplier()}; }, 1, 1, TFlag::Wave},
  };
  MessageRecorder messages;
  for (const Case& c : cases) {
    TToneGen t(nullptr);
    ASSERT_TRUE(t.PrepareADSR());  // both flags down
    c.set(t, c.value);
    EXPECT_EQ(c.get(t), c.stored) << c.name;
    EXPECT_EQ(t.WaveChanged(), c.flag == TFlag::Wave) << c.name;
    EXPECT_EQ(t.EnvelopeChanged(), c.flag == TFlag::Envelope) << c.name;
    EXPECT_TRUE(t.EnvelopeApplied()) << c.name;
  }
  EXPECT_TRUE(messages.shown.empty()) << "a run-time instance shows nothing";
}

TEST(Properties, LoopAndAsyncRaiseNoFlag) {
  TToneGen t(nullptr);
  ASSERT_TRUE(t.Prepare());
  t.SetLoop(true);
  t.SetAsync(false);
  EXPECT_TRUE(t.Loop());
  EXPECT_FALSE(t.Async());
  EXPECT_FALSE(t.WaveChanged());
  EXPECT_TRUE(t.EnvelopeChanged());
  EXPECT_FALSE(t.EnvelopeApplied());
}

TEST(Properties, RangeMessageAtDesignTime) {
  MessageRecorder messages;
  platform::TComponent form(nullptr);
  form.SetDesigning(true);
  auto* t = new TToneGen(&form);  // the form owns it and destroys it
  ASSERT_TRUE(t->Designing());
  t->SetFrequency(25000);
  EXPECT_EQ(t->Frequency(), 20000);
  t->SetFrequency(300);  // in range: nothing shown
  EXPECT_EQ(t->CheckRange(-5, 5, -9), -5);
  t->SetSustain(101);
  ASSERT_EQ(messages.shown.size(), 3u);
  EXPECT_EQ(messages.shown[0].text, "Value must be between 20 and 20000");
  EXPECT_EQ(messages.shown[0].caption, "Error");
  EXPECT_EQ(messages.shown[0].icon, platform::MessageIcon::Error);
  EXPECT_EQ(messages.shown[1].text, "Value must be between -5 and 5");
  EXPECT_EQ(messages.shown[2].text, "Value must be between 0 and 100");
}

// --- The device volume shared by the instances -------------------------------

TEST(SharedVolume, FirstInstanceSavesLastOneRestores) {
  platform::ScopedCapturePlayer player;
  player.volume = 0x12345678;
  const std::int32_t count = TToneGen::InstanceCount();
  auto* first = new TToneGen(nullptr);
  EXPECT_EQ(TToneGen::SavedVolume(), 0x12345678u);
  EXPECT_EQ(player.volumeWrites, std::vector<std::uint32_t>{0xFFFFFFFF});  // full volume
  auto* second = new TToneGen(nullptr);
  EXPECT_EQ(player.volumeWrites.size(), 1u);
  EXPECT_EQ(TToneGen::InstanceCount(), count + 2);
  player.volume = 0xABCDABCD;  // only the first instance reads it
  delete first;
  EXPECT_EQ(player.volumeWrites.size(), 1u);
  EXPECT_EQ(TToneGen::SavedVolume(), 0x12345678u);
  delete second;
  EXPECT_EQ(player.volumeWrites, (std::vector<std::uint32_t>{0xFFFFFFFF, 0x12345678}));
  EXPECT_EQ(TToneGen::InstanceCount(), count);
}

TEST(SharedVolume, DesignTimeInstancesCountButLeaveTheDeviceAlone) {
  platform::ScopedCapturePlayer player;
  player.volume = 0x11112222;
  const std::int32_t count = TToneGen::InstanceCount();
  ASSERT_EQ(count, 0);
  {
    platform::TComponent form(nullptr);
    form.SetDesigning(true);
    new TToneGen(&form);
    EXPECT_TRUE(player.volumeWrites.empty());
    EXPECT_EQ(TToneGen::InstanceCount(), count + 1);
    TToneGen runtime(nullptr);  // not the first: saves nothing
    EXPECT_TRUE(player.volumeWrites.empty());
    EXPECT_EQ(TToneGen::InstanceCount(), count + 2);
  }  // the run-time one goes first, then the form's; neither restores
  EXPECT_TRUE(player.volumeWrites.empty());
  EXPECT_EQ(TToneGen::InstanceCount(), count);
}

TEST(SharedVolume, DestructionStopsThePlayer) {
  platform::ScopedCapturePlayer player;
  auto* t = new TToneGen(nullptr);
  t->SetLoop(true);
  t->Play();
  player.requests.clear();
  delete t;
  ASSERT_FALSE(player.requests.empty());
  EXPECT_TRUE(player.requests.front().IsStop());
}

// While a sound of ours plays, a volume waits for the next play or preset;
// while idle, or while the stored description is read, it goes out at once.
TEST(SharedVolume, VolumeSettersIdlePlayingLoading) {
  platform::ScopedCapturePlayer player;
  TToneGen t(nullptr);
  player.volumeWrites.clear();
  t.SetLeftVolume(50);
  EXPECT_EQ(player.volumeWrites, std::vector<std::uint32_t>{0xFFFF7FFF});

  t.SetLoop(true);
  t.Play();
  player.volumeWrites.clear();
  t.SetLeftVolume(0);
  t.SetRightVolume(0);
  EXPECT_TRUE(player.volumeWrites.empty());
  EXPECT_EQ(player.volume, 0xFFFF7FFFu);
  t.Play();  // the next play takes it
  EXPECT_EQ(player.volumeWrites, std::vector<std::uint32_t>{0});
  EXPECT_EQ(player.Plays().back().volume, 0u);

  player.volumeWrites.clear();
  t.SetLoading(true);
  t.SetRightVolume(100);
  t.SetLoading(false);
  EXPECT_EQ(player.volumeWrites, std::vector<std::uint32_t>{0xFFFF0000});

  player.volumeWrites.clear();
  t.Stop();
  t.SetLeftVolume(100);
  EXPECT_EQ(player.volumeWrites, std::vector<std::uint32_t>{0xFFFFFFFF});
}

}  // namespace
