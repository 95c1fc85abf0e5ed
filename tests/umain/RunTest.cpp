// The run: the sweep of the run timer's ticks, the two outputs, Stop, and the
// failures of the change-time and step texts.
#include <QCheckBox>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <optional>

#include "Fixture.h"
#include "ToneGen/ToneGen.h"
#include "platform/qt/ComboBox.h"
#include "platform/qt/OvalButton.h"
#include "platform/qt/PageControl.h"
#include "platform/qt/Shape.h"
#include "platform/qt/Timer.h"

namespace {

// The user chooses an output, a pest page, "Auto change " and the step.
void ChooseSpeaker(TfrmMain& w) { w.RadioButton1->click(); }
void ChooseCard(TfrmMain& w) { w.RadioButton2->click(); }

}  // namespace

struct SweepCase {
  const char* name;
  int page;
  int start;                             // slider position before the first tick
  std::optional<std::int32_t> sweepStart;  // when it differs from the page's minimum
  bool autoChange;
  const char* step;
  std::vector<int> sounded;  // the position emitted at each tick
};

void PrintTo(const SweepCase& c, std::ostream* os) { *os << c.name; }

class SweepTest : public MainWindowTest, public testing::WithParamInterface<SweepCase> {};

TEST_P(SweepTest, TicksMoveTheSliderAndSoundItsPosition) {
  const SweepCase& c = GetParam();
  TfrmMain& w = Create();
  ChooseSpeaker(w);
  w.PageControl1->Tab(c.page)->click();
  if (c.autoChange) w.CheckBox1->click();
  w.ComboBox3->setEditText(QString::fromLatin1(c.step));
  QSlider* slider = w.PageSlider(c.page);
  slider->setValue(c.start);
  if (c.sweepStart) w.SweepStart = *c.sweepStart;
  w.OvalButton4->click();

  std::vector<int> positions;
  for (std::size_t tick = 0; tick < c.sounded.size(); ++tick) {
    w.Timer2->Tick();
    positions.push_back(slider->value());
    EXPECT_TRUE(ports.Sounding());
    EXPECT_EQ(ports.divisor, DivisorOf(static_cast<std::uint32_t>(slider->value()))) << "tick " << tick;
  }
  EXPECT_EQ(positions, c.sounded);
  EXPECT_TRUE(dialogs.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sweep, SweepTest,
    testing::Values(
        SweepCase{"MosquitoStep1000", 0, 15000, {}, true, "1000",
                  {16000, 17000, 18000, 19000, 20000, 15000, 16000}},
        SweepCase{"MosquitoStep5000", 0, 15000, {}, true, "5000", {20000, 15000, 20000, 15000}},
        SweepCase{"MosquitoStep10000", 0, 15000, {}, true, "10000", {15000, 15000, 15000}},
        SweepCase{"MosquitoStep15000", 0, 15000, {}, true, "15000", {15000, 15000}},
        SweepCase{"CockroachStep15000", 1, 22000, {}, true, "15000", {37000, 52000, 22000, 37000}},
        SweepCase{"StepZeroAtTheTop", 2, 56000, {}, true, "0", {22000, 22000}},
        SweepCase{"SweepStartAboveTheRange", 0, 19000, 22000, true, "1000", {20000, 21000, 21000, 21000}},
        SweepCase{"NegativeStepFallsAndStays", 0, 16000, {}, true, "-500", {15500, 15000, 15000}},
        SweepCase{"TypedStepWithBlanks", 1, 22000, {}, true, "  $10", {22016, 22032}},
        SweepCase{"HugeStep", 1, 30000, {}, true, "2147483647", {22000, 22000}},
        SweepCase{"HugeNegativeStep", 1, 30000, {}, true, "-2147483648", {22000, 22000}},
        SweepCase{"AutoChangeOffRepeats", 2, 56000, {}, false, "1000", {56000, 56000}}),
    [](const testing::TestParamInfo<SweepCase>& info) { return info.param.name; });

TEST_F(MainWindowTest, RunWaitsOneIntervalAndStopSilencesBothOutputs) {
  TfrmMain& w = Create();
  ChooseCard(w);
  const std::size_t before = player.requests.size();
  w.OvalButton4->click();
  EXPECT_TRUE(w.Timer2->Enabled());
  EXPECT_TRUE(w.Timer2->Running());
  EXPECT_EQ(w.Timer2->Interval(), 1000u);
  EXPECT_TRUE(w.OvalButton4->isHidden());
  EXPECT_FALSE(w.OvalButton5->isHidden());
  EXPECT_EQ(player.requests.size(), before);  // nothing sounds before the first tick

  w.Timer2->Tick();
  ASSERT_FALSE(player.Plays().empty());
  const platform::CapturePlayer::Request play = player.Plays().back();
  EXPECT_EQ(play.flags, platform::SND_MEMORY | platform::SND_ASYNC | platform::SND_LOOP);
  EXPECT_EQ(w.ToneGen1->Frequency(), 15000);
  EXPECT_EQ(w.ToneGen1->Duration(), 10);
  EXPECT_TRUE(w.ToneGen1->Stereo());

  w.Shape3->SetBrushColor(Qt::red);  // as the blinking would leave it
  w.OvalButton5->click();
  EXPECT_TRUE(player.requests.back().IsStop());
  EXPECT_FALSE(ports.Sounding());
  EXPECT_FALSE(w.Timer2->Enabled());
  EXPECT_FALSE(w.OvalButton4->isHidden());
  EXPECT_TRUE(w.OvalButton5->isHidden());
  EXPECT_FALSE(w.Shape3->BrushColor().isValid());
  EXPECT_FALSE(w.Shape4->BrushColor().isValid());

  // The speaker falls silent at Stop as well, and Stop works without a run.
  ChooseSpeaker(w);
  w.Runprogram1->trigger();
  w.Timer2->Tick();
  EXPECT_TRUE(ports.Sounding());
  w.Stopprog1->trigger();
  EXPECT_FALSE(ports.Sounding());
  EXPECT_FALSE(w.Timer2->Enabled());
  w.OvalButton5Click();
  EXPECT_FALSE(w.Timer2->Enabled());
}

TEST_F(MainWindowTest, SoundCardHoldsFrequenciesAtItsTop) {
  TfrmMain& w = Create();
  ChooseCard(w);
  const struct {
    int page;
    int position;
    std::int16_t frequency;
  } cases[] = {{2, 56000, 20000}, {1, 40000, 20000}, {1, 22000, 20000}, {0, 20500, 20000}, {0, 15000, 15000}};
  for (const auto& c : cases) {
    w.PageControl1->Tab(c.page)->click();
    w.PageSlider(c.page)->setValue(c.position);
    w.Timer2->Tick();
    EXPECT_EQ(w.ToneGen1->Frequency(), c.frequency) << c.position;
    EXPECT_EQ(w.ToneGen1->Duration(), 10);
    EXPECT_TRUE(w.ToneGen1->Loop());
  }
  EXPECT_FALSE(ports.Sounding());
}

TEST_F(MainWindowTest, ChangingTheOutputDuringARunSilencesTheOneLeft) {
  TfrmMain& w = Create();
  ChooseSpeaker(w);
  w.OvalButton4->click();
  w.Timer2->Tick();
  EXPECT_TRUE(ports.Sounding());
  const std::size_t plays = player.Plays().size();

  ChooseCard(w);
  EXPECT_FALSE(ports.Sounding());
  EXPECT_EQ(w.OutputChoice, 2);
  w.Timer2->Tick();
  EXPECT_EQ(player.Plays().size(), plays + 1);
  EXPECT_FALSE(ports.Sounding());

  ChooseSpeaker(w);
  EXPECT_TRUE(player.requests.back().IsStop());
  EXPECT_EQ(w.OutputChoice, 1);
  w.Timer2->Tick();
  EXPECT_TRUE(ports.Sounding());
  EXPECT_EQ(player.Plays().size(), plays + 1);
}

TEST_F(MainWindowTest, NoPageActiveEmitsNothing) {
  TfrmMain& w = Create();
  ChooseSpeaker(w);
  w.CheckBox1->click();
  w.PageControl1->SetActivePageIndex(-1);
  w.OvalButton4->click();
  w.Timer2->Tick();
  EXPECT_FALSE(ports.Sounding());
  ChooseCard(w);
  w.Timer2->Tick();
  EXPECT_TRUE(player.Plays().empty());
}

// The interval is the change time in seconds; one outside 1..INT32_MAX ms
// leaves the run on but silent.
TEST_F(MainWindowTest, ChangeTimeSetsTheRunInterval) {
  TfrmMain& w = Create();
  w.CheckBox1->click();
  const struct {
    const char* text;
    std::uint32_t interval;
    bool ticking;
  } cases[] = {{"10", 10000, true},       {"300", 300000, true},  {"0", 0, false},
               {"-5", 0, false},          {"2147483", 2147483000, true},
               {"2147484", 0, false},     {"2147483647", 0, false}};
  for (const auto& c : cases) {
    w.ComboBox2->setEditText(QString::fromLatin1(c.text));
    w.OvalButton4->click();
    EXPECT_TRUE(w.Timer2->Enabled()) << c.text;
    EXPECT_EQ(w.Timer2->Interval(), c.interval) << c.text;
    EXPECT_EQ(w.Timer2->Running(), c.ticking) << c.text;
    w.OvalButton5->click();
  }
  // With "Auto change " off the change time is not read.
  w.CheckBox1->click();
  w.ComboBox2->setEditText(QStringLiteral("abc"));
  w.OvalButton4->click();
  EXPECT_EQ(w.Timer2->Interval(), 1000u);
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(MainWindowTest, ChangeTimeThatIsNoIntegerKeepsTheRunAtTheOldInterval) {
  TfrmMain& w = Create();
  w.CheckBox1->click();
  w.ComboBox2->setEditText(QStringLiteral("abc"));
  w.OvalButton4->click();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "'abc' is not a valid integer value.");
  EXPECT_EQ(dialogs.shown[0].caption, "Tolvane 2.00");
  EXPECT_EQ(dialogs.shown[0].type, platform::qt::mtError);
  EXPECT_TRUE(w.Timer2->Running());
  EXPECT_EQ(w.Timer2->Interval(), 1000u);
  EXPECT_FALSE(w.OvalButton5->isHidden());
}

TEST_F(MainWindowTest, StepThatIsNoIntegerFailsEveryTickAndLeavesTheSound) {
  for (const bool speaker : {true, false}) {
    dialogs.shown.clear();
    TfrmMain& w = Create();
    if (speaker) ChooseSpeaker(w);
    w.CheckBox1->click();
    w.ComboBox3->setEditText(QStringLiteral("1000"));
    w.OvalButton4->click();
    w.Timer2->Tick();
    const std::size_t requests = player.requests.size();
    const std::size_t writes = ports.writes.size();
    const std::int16_t frequency = w.ToneGen1->Frequency();

    w.ComboBox3->setEditText(QStringLiteral("abc"));
    w.Timer2->Tick();
    w.Timer2->Tick();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    for (const platform::qt::DialogRequest& box : dialogs.shown) {
      EXPECT_EQ(box.text, "'abc' is not a valid integer value.");
      EXPECT_EQ(box.caption, "Tolvane 2.00");
    }
    EXPECT_EQ(w.TrackBar1->value(), 16000);
    EXPECT_EQ(player.requests.size(), requests);
    EXPECT_EQ(ports.writes.size(), writes);
    EXPECT_EQ(ports.Sounding(), speaker);
    EXPECT_EQ(w.ToneGen1->Frequency(), frequency);
    EXPECT_TRUE(w.Timer2->Running());
  }
}

// While an error box is open its event loop goes on delivering ticks; their
// failures must not pile up more boxes.
TEST_F(MainWindowTest, OnlyOneErrorBoxIsOpenAtATime) {
  TfrmMain& w = Create();
  w.CheckBox1->click();
  w.ComboBox3->setEditText(QStringLiteral("abc"));
  w.OvalButton4->click();
  int nestedTicks = 0;
  dialogs.whileOpen = [&](const platform::qt::DialogRequest&) {
    for (; nestedTicks < 3; ++nestedTicks) w.Timer2->Tick();
  };
  w.Timer2->Tick();
  EXPECT_EQ(nestedTicks, 3);
  EXPECT_EQ(dialogs.shown.size(), 1u);
  // Once it is closed, the next failure shows again.
  w.Timer2->Tick();
  EXPECT_EQ(dialogs.shown.size(), 2u);
}

TEST_F(MainWindowTest, SpeakerIsSwitchedOffWhenTheProgramEnds) {
  for (const bool closeFirst : {true, false}) {
    TfrmMain& w = Create();
    ChooseSpeaker(w);
    w.OvalButton4->click();
    w.Timer2->Tick();
    ASSERT_TRUE(ports.Sounding());
    if (closeFirst) w.OvalButton6->click();
    window.reset();
    EXPECT_FALSE(ports.Sounding());
  }
}
