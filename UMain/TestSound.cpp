// The test sound: three short notes, C, D and E of octave 4, through the
// chosen output. The waits block the GUI thread.
#include <string>

#include "MyTools2/MyTools2.h"
#include "ToneGen/ToneGen.h"
#include "UMain/MainWindow.h"
#include "platform/Sleep.h"
#include "platform/qt/Dialogs.h"

namespace {
constexpr std::uint32_t kNoteMilliseconds = 500;
constexpr std::int16_t kCardNoteDuration = 1000;
}  // namespace

void TfrmMain::OvalButton3Click() {
  if (SelectedOutput() == kOutputSpeaker) TestSpeaker();
  else TestSoundCard();
}

void TfrmMain::Test1Click() { OvalButton3Click(); }

// The same pitches as the sound-card notes O4C, O4D and O4E.
void TfrmMain::TestSpeaker() {
  for (const std::uint16_t frequency : {523, 587, 659}) PlaySpeakerTone(frequency, kNoteMilliseconds);
}

// Each tone starts from silence, and the speaker is off after it.
void TfrmMain::PlaySpeakerTone(std::uint16_t frequency, std::uint32_t milliseconds) {
  SpeakerOn(frequency);
  platform::Sleep(milliseconds);
  SpeakerOff();
}

void TfrmMain::TestSoundCard() {
  if (!SoundCardPresent()) {
    platform::qt::MessageDlg("ไม่มี sound card ไม่สามารถ !", platform::qt::mtWarning, platform::qt::mbOK);
    return;
  }
  for (const char letter : {'C', 'D', 'E'}) PlayCardNote(letter, '4');
}

// Every play first stops the one before, so the first two notes sound for the
// wait and the last for its whole second, ending after the test has returned.
void TfrmMain::PlayCardNote(char letter, char octaveDigit) {
  SetupToneGen(false);
  ToneGen1->SetDuration(kCardNoteDuration);
  const std::string note{'O', octaveDigit, letter};
  if (ToneGen1->SetNote(note) > 0) ToneGen1->PlayADSR();
  platform::Sleep(kNoteMilliseconds);
}
