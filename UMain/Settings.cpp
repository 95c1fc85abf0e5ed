// The settings store: five choices of the window under the current user's
// key, and the Save option and Load option commands.
#include <QCheckBox>

#include "UMain/MainWindow.h"
#include "platform/Registry.h"
#include "platform/qt/ComboBox.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/PageControl.h"

namespace {

const char* const kSettingsKey = "\\Software\\Tolvane2";

// The accessor lives for one operation; the window's Registry field points to
// it only while the operation runs, errors included.
class TRegistrySession {
 public:
  explicit TRegistrySession(platform::TRegistry*& field) : field_(field) { field_ = &registry_; }
  ~TRegistrySession() { field_ = nullptr; }
  TRegistrySession(const TRegistrySession&) = delete;
  TRegistrySession& operator=(const TRegistrySession&) = delete;

 private:
  platform::TRegistry registry_;
  platform::TRegistry*& field_;
};

class ESettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace

bool TfrmMain::SettingsExist() {
  TRegistrySession session(Registry);
  return Registry->OpenKey(kSettingsKey, false);
}

// False, with nothing written, when the key can neither be opened nor
// created. The first start's silent write relies on that.
bool TfrmMain::SaveSettings() {
  TRegistrySession session(Registry);
  if (!Registry->OpenKey(kSettingsKey, true)) return false;
  Registry->WriteInteger("SEL_ANIMAL", ComboBox1->ItemIndex());
  Registry->WriteInteger("SEL_CHTIME", ComboBox2->ItemIndex());
  Registry->WriteInteger("SEL_CHUNIT", ComboBox3->ItemIndex());
  Registry->WriteInteger("SEL_RUNAUTO", CheckBox1->isChecked() ? 1 : 0);
  Registry->WriteInteger("SEL_OUTPUT", OutputChoice);
  return true;
}

// No value is checked against its range: an index outside its list leaves the
// list without a selection when it is applied.
void TfrmMain::LoadSettings() {
  TRegistrySession session(Registry);
  if (!Registry->OpenKey(kSettingsKey, true)) return;
  SavedAnimal = Registry->ReadInteger("SEL_ANIMAL");
  SavedChangeTime = Registry->ReadInteger("SEL_CHTIME");
  SavedChangeUnit = Registry->ReadInteger("SEL_CHUNIT");
  CheckBox1->setChecked(Registry->ReadInteger("SEL_RUNAUTO") != 0);
  OutputChoice = Registry->ReadInteger("SEL_OUTPUT");
}

void TfrmMain::OvalButton2Click() {
  using namespace platform::qt;
  if (MessageDlg("ต้องการจัดเก็บค่า ?\rSave setting config", mtConfirmation, mbYes | mbNo) != mrYes) return;
  // A key that can neither be opened nor created is a failure to report, not
  // a success: the user would believe the choices kept.
  if (!SaveSettings()) {
    platform::RegistryStore& store = platform::SystemRegistry();
    const std::string reason = store.Error();
    throw ESettingsError("Cannot save the settings to " + store.Location() +
                         (reason.empty() ? std::string() : ": " + reason));
  }
  MessageDlg("จัดเก็บสำเร็จแล้ว\rSave Successfull", mtInformation, mbOK);
}

// Only the lists and the page follow the loaded values: the picture and the
// sweep start follow the user's next pick, and the radio buttons stay as they
// are (the next save writes the loaded OutputChoice).
void TfrmMain::OvalButton1Click() {
  using namespace platform::qt;
  if (MessageDlg("ต้องการ Load ค่า ?\rLoad program config", mtConfirmation, mbYes | mbNo) != mrYes) return;
  LoadSettings();
  ShowLoadedSettings();
}

void TfrmMain::ShowLoadedSettings() {
  ComboBox1->SetItemIndex(SavedAnimal);
  ComboBox2->SetItemIndex(SavedChangeTime);
  ComboBox3->SetItemIndex(SavedChangeUnit);
  PageControl1->SetActivePageIndex(ComboBox1->ItemIndex());
}
