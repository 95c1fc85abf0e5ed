// The test sound: three notes through the chosen output, with blocking waits
// (recorded here instead of slept).
#include <QAction>
#include <QRadioButton>

#include "Fixture.h"
#include "ToneGen/ToneGen.h"
#include "platform/qt/OvalButton.h"

namespace {
struct Heard {
  std::uint32_t wait;
  bool sounding;
  std::uint16_t divisor;
  bool operator==(const Heard&) const = default;
};
}  // namespace

TEST_F(MainWindowTest, SpeakerTestPlaysThreeTonesEachFromSilence) {
  TfrmMain& w = Create();
  w.RadioButton1->click();
  std::vector<Heard> heard;
  platform::SetSleepHook([&](std::uint32_t ms) { heard.push_back({ms, ports.Sounding(), ports.divisor}); });
  const std::size_t writes = ports.writes.size();
  w.OvalButton3->click();
  EXPECT_EQ(heard, (std::vector<Heard>{{500, true, DivisorOf(523)}, {500, true, DivisorOf(587)},
                                       {500, true, DivisorOf(659)}}));
  EXPECT_FALSE(ports.Sounding());
  // Each tone starts from silence: the gate opens and the mode is set anew.
  int gateOpenings = 0;
  for (std::size_t i = writes; i < ports.writes.size(); ++i)
    if (ports.writes[i].port == 0x43 && ports.writes[i].value == 0xB6) ++gateOpenings;
  EXPECT_EQ(gateOpenings, 3);
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(MainWindowTest, SoundCardTestPlaysCDEOfOctaveFour) {
  TfrmMain& w = Create();
  struct Note {
    std::uint32_t wait;
    std::size_t plays;
    std::int16_t frequency;
    bool operator==(const Note&) const = default;
  };
  std::vector<Note> notes;
  platform::SetSleepHook(
      [&](std::uint32_t ms) { notes.push_back({ms, player.Plays().size(), w.ToneGen1->Frequency()}); });
  w.Test1->trigger();
  EXPECT_EQ(notes, (std::vector<Note>{{500, 1, 523}, {500, 2, 587}, {500, 3, 659}}));
  for (const platform::CapturePlayer::Request& play : player.Plays())
    EXPECT_EQ(play.flags, platform::SND_MEMORY | platform::SND_ASYNC);
  EXPECT_FALSE(w.ToneGen1->Loop());
  EXPECT_EQ(w.ToneGen1->Duration(), 1000);
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(MainWindowTest, SoundCardTestWithoutADeviceOnlyWarns) {
  player.devices = 0;
  TfrmMain& w = Create();
  w.OvalButton3->click();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "ไม่มี sound card ไม่สามารถ !");
  EXPECT_EQ(dialogs.shown[0].caption, "Warning");
  EXPECT_EQ(dialogs.shown[0].type, platform::qt::mtWarning);
  EXPECT_EQ(dialogs.shown[0].buttons, platform::qt::mbOK);
  EXPECT_TRUE(player.Plays().empty());
  EXPECT_TRUE(sleeps.empty());
}
