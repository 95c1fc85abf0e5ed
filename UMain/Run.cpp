// The run: Run and Stop, the run timer's sweep and emission, and the choice
// between the PC speaker and the sound card.
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <algorithm>
#include <limits>

#include "MyTools2/MyTools2.h"
#include "ToneGen/ToneGen.h"
#include "UMain/Convert.h"
#include "UMain/MainWindow.h"
#include "platform/qt/ComboBox.h"
#include "platform/qt/OvalButton.h"
#include "platform/qt/PageControl.h"
#include "platform/qt/Shape.h"
#include "platform/qt/Timer.h"

namespace {
// The tone generator holds frequencies in 20..20000 Hz; slider positions above
// that sound at its top.
constexpr std::int32_t kCardMaxFrequency = 20000;
}  // namespace

// Run itself emits nothing: the first tone comes with the first tick.
void TfrmMain::OvalButton4Click() {
  Timer2->SetEnabled(true);
  OvalButton4->hide();
  OvalButton5->show();
  StartRunTimer();
}

void TfrmMain::Runprogram1Click() { OvalButton4Click(); }

void TfrmMain::StartRunTimer() {
  Timer2->SetEnabled(true);
  if (!CheckBox1->isChecked()) {
    Timer2->SetInterval(1000);
    return;
  }
  // A product outside 1..INT32_MAX ms (0, negative, or too large for the
  // timer) leaves the run silent: the timer never ticks.
  const std::int64_t interval = std::int64_t{StrToInt(ComboBox2->Text())} * 1000;
  Timer2->SetInterval(interval >= 1 && interval <= std::numeric_limits<std::int32_t>::max()
                          ? static_cast<std::uint32_t>(interval)
                          : 0);
}

void TfrmMain::OvalButton5Click() {
  OvalButton4->show();
  OvalButton5->hide();
  ToneGen1->Stop();
  SpeakerOff();
  Timer2->SetEnabled(false);
  Shape3->SetBrushColor(QColor());
  Shape4->SetBrushColor(QColor());
}

void TfrmMain::Stopprog1Click() { OvalButton5Click(); }

// The slider's position is the whole state of the sweep: the user may drag it
// during a run and the next tick goes on from there.
void TfrmMain::Timer2Timer() {
  if (CheckBox1->isChecked()) {
    if (QSlider* slider = PageSlider(PageControl1->ActivePageIndex())) {
      const std::int32_t step = StrToInt(ComboBox3->Text());
      // The slider holds every position within its range; the sum is formed
      // wide so that a typed step near the integer limits cannot overflow.
      const std::int64_t next = std::int64_t{slider->value()} + step;
      slider->setValue(static_cast<int>(std::clamp<std::int64_t>(next, slider->minimum(), slider->maximum())));
      if (slider->value() >= slider->maximum()) slider->setValue(SweepStart);
    }
  }
  if (SelectedOutput() == kOutputSpeaker) EmitSpeakerTone();
  else EmitCardTone();
}

std::int32_t TfrmMain::SelectedOutput() const {
  if (RadioButton2->isChecked()) return kOutputCard;
  if (RadioButton1->isChecked()) return kOutputSpeaker;
  return 0;
}

void TfrmMain::EmitSpeakerTone() {
  if (const QSlider* slider = PageSlider(PageControl1->ActivePageIndex()))
    SpeakerOn(static_cast<std::uint16_t>(slider->value()));
}

void TfrmMain::EmitCardTone() {
  if (const QSlider* slider = PageSlider(PageControl1->ActivePageIndex()))
    PlayCardTone(slider->value(), 0);
}

void TfrmMain::PlayCardTone(std::int32_t frequency, std::int32_t duration) {
  constexpr std::int32_t kInt16Min = std::numeric_limits<std::int16_t>::min();
  constexpr std::int32_t kInt16Max = std::numeric_limits<std::int16_t>::max();
  SetupToneGen(true);
  ToneGen1->SetFrequency(static_cast<std::int16_t>(std::clamp(frequency, kInt16Min, kCardMaxFrequency)));
  // 0 is raised by the tone generator to its shortest image, 10 ms.
  ToneGen1->SetDuration(static_cast<std::int16_t>(std::clamp(duration, kInt16Min, kInt16Max)));
  ToneGen1->PlayADSR();
}

void TfrmMain::SetupToneGen(bool looped) {
  ToneGen1->SetLoop(looped);
  ToneGen1->SetAsync(true);
  ToneGen1->SetStereo(true);
}

void TfrmMain::RadioButton1Click() {
  ToneGen1->Stop();
  OutputChoice = kOutputSpeaker;
}

void TfrmMain::RadioButton2Click() {
  SpeakerOff();
  OutputChoice = kOutputCard;
}

// Checking a button that was not checked runs its click handler, as a user's
// click would: the other output falls silent and OutputChoice follows.
void TfrmMain::ShowOutputChoice() {
  if (OutputChoice == kOutputSpeaker) RadioButton1->setChecked(true);
  else RadioButton2->setChecked(true);
}

void TfrmMain::CheckBox1Click() { EnableAutoChange(CheckBox1->isChecked()); }

void TfrmMain::EnableAutoChange(bool enabled) {
  for (QWidget* control : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3),
                           static_cast<QWidget*>(Label4), static_cast<QWidget*>(Label5),
                           static_cast<QWidget*>(ComboBox2), static_cast<QWidget*>(ComboBox3)})
    control->setEnabled(enabled);
}
