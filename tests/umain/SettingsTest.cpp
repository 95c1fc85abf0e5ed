// The settings store: the five values under the user's key, the storage
// operations, and the Save option and Load option commands with their boxes.
#include <QCheckBox>
#include <QRadioButton>
#include <QToolButton>

#include "Fixture.h"
#include "platform/qt/ComboBox.h"
#include "platform/qt/OvalButton.h"
#include "platform/qt/PageControl.h"

using platform::qt::DialogRequest;
using platform::qt::mbNo;
using platform::qt::mbOK;
using platform::qt::mbYes;
using platform::qt::mrNo;
using platform::qt::mrYes;

namespace {

// Asks whether the window's Registry field points to a live accessor whenever
// the store is used.
class WatchedRegistry : public platform::MemoryRegistry {
 public:
  std::optional<platform::RegKey> LoadKey(const std::string& path) override {
    Watch();
    return MemoryRegistry::LoadKey(path);
  }
  bool CreateKey(const std::string& path) override {
    Watch();
    return MemoryRegistry::CreateKey(path);
  }
  bool StoreValue(const std::string& path, const std::string& name, const platform::RegValue& value) override {
    Watch();
    return MemoryRegistry::StoreValue(path, name, value);
  }

  TfrmMain* window = nullptr;
  int uses = 0;
  int usesWithoutAccessor = 0;

 private:
  void Watch() {
    if (window == nullptr) return;
    ++uses;
    if (window->Registry == nullptr) ++usesWithoutAccessor;
  }
};

bool SameBox(const DialogRequest& box, const char* caption, const char* text,
             platform::qt::TMsgDlgType type, platform::qt::TMsgDlgButtons buttons) {
  return box.caption == caption && box.text == text && box.type == type && box.buttons == buttons;
}

const char* const kSaveQuestion = "ต้องการจัดเก็บค่า ?\rSave setting config";
const char* const kSaveDone = "จัดเก็บสำเร็จแล้ว\rSave Successfull";
const char* const kLoadQuestion = "ต้องการ Load ค่า ?\rLoad program config";

}  // namespace

class SettingsTest : public MainWindowTest {
 protected:
  SettingsTest() { platform::SetSystemRegistry(&watched); }
  ~SettingsTest() override { platform::SetSystemRegistry(&registry); }

  // The test's own reads and writes are not the window's.
  struct Unwatched {
    explicit Unwatched(WatchedRegistry& r) : registry(r), window(r.window) { r.window = nullptr; }
    ~Unwatched() { registry.window = window; }
    WatchedRegistry& registry;
    TfrmMain* window;
  };

  void Store(std::int32_t animal, std::int32_t time, std::int32_t unit, std::int32_t runAuto,
             std::int32_t output) {
    Unwatched unwatched(watched);
    platform::TRegistry writer(watched);
    ASSERT_TRUE(writer.OpenKey("\\Software\\Tolvane2", true));
    const std::pair<const char*, std::int32_t> values[] = {{"SEL_ANIMAL", animal},
                                                           {"SEL_CHTIME", time},
                                                           {"SEL_CHUNIT", unit},
                                                           {"SEL_RUNAUTO", runAuto},
                                                           {"SEL_OUTPUT", output}};
    for (const auto& [name, value] : values) writer.WriteInteger(name, value);
  }

  std::optional<std::int32_t> Stored(const std::string& name) {
    Unwatched unwatched(watched);
    platform::TRegistry reader(watched);
    if (!reader.OpenKey("\\Software\\Tolvane2", false)) return std::nullopt;
    try {
      return reader.ReadInteger(name);
    } catch (const platform::ERegistryException&) {
      return std::nullopt;
    }
  }

  TfrmMain& Create() {
    TfrmMain& w = MainWindowTest::Create();
    watched.window = &w;
    return w;
  }

  WatchedRegistry watched;
};

TEST_F(SettingsTest, OperationsWriteAndReadTheFiveValuesInOrder) {
  TfrmMain& w = Create();
  watched.keys.clear();
  EXPECT_FALSE(w.SettingsExist());
  EXPECT_TRUE(watched.keys.empty());  // asking never creates the key

  w.ComboBox1->SetItemIndex(2);
  w.ComboBox2->SetItemIndex(16);
  w.ComboBox3->SetItemIndex(-1);  // no selection is stored as -1
  w.CheckBox1->setChecked(true);
  w.OutputChoice = 1;
  EXPECT_TRUE(w.SaveSettings());
  EXPECT_TRUE(w.SettingsExist());
  EXPECT_EQ(Stored("SEL_ANIMAL"), 2);
  EXPECT_EQ(Stored("SEL_CHTIME"), 16);
  EXPECT_EQ(Stored("SEL_CHUNIT"), -1);
  EXPECT_EQ(Stored("SEL_RUNAUTO"), 1);
  EXPECT_EQ(Stored("SEL_OUTPUT"), 1);

  Store(1, 7, 29, 5, 2);
  w.LoadSettings();
  EXPECT_EQ(SavedAnimal, 1);
  EXPECT_EQ(SavedChangeTime, 7);
  EXPECT_EQ(SavedChangeUnit, 29);
  EXPECT_TRUE(w.CheckBox1->isChecked());
  EXPECT_EQ(w.OutputChoice, 2);
  Store(1, 7, 29, 0, 2);
  w.LoadSettings();
  EXPECT_FALSE(w.CheckBox1->isChecked());
  EXPECT_FALSE(w.ComboBox2->isEnabled());  // the box's handler ran
  w.SaveSettings();
  EXPECT_EQ(Stored("SEL_RUNAUTO"), 0);

  EXPECT_GT(watched.uses, 0);
  EXPECT_EQ(watched.usesWithoutAccessor, 0);
  EXPECT_EQ(w.Registry, nullptr);
}

TEST_F(SettingsTest, SaveCommandAsksThenWritesAndReports) {
  TfrmMain& w = Create();
  w.ComboBox1->SetItemIndex(1);
  dialogs.answers = {mrNo};
  w.OvalButton2->click();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_TRUE(SameBox(dialogs.shown[0], "Confirm", kSaveQuestion, platform::qt::mtConfirmation, mbYes | mbNo));
  EXPECT_EQ(Stored("SEL_ANIMAL"), 0);

  dialogs.answers = {mrYes};
  w.OvalButton2->click();
  ASSERT_EQ(dialogs.shown.size(), 3u);
  EXPECT_TRUE(SameBox(dialogs.shown[2], "Information", kSaveDone, platform::qt::mtInformation, mbOK));
  EXPECT_EQ(Stored("SEL_ANIMAL"), 1);
}

// A key that can neither be opened nor created is reported as such, not as a
// successful save; at start-up the first write stays silent.
TEST_F(SettingsTest, SaveThatCannotReachTheKeyReportsTheStoreAndTheReason) {
  watched.failOpen = true;
  TfrmMain& w = Create();
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(w.OutputChoice, 2);  // start-up went on to the end

  w.OvalButton2->click();
  ASSERT_EQ(dialogs.shown.size(), 2u);
  const DialogRequest& box = dialogs.shown[1];
  EXPECT_EQ(box.caption, "Tolvane 2.00");
  EXPECT_EQ(box.type, platform::qt::mtError);
  EXPECT_EQ(box.text, "Cannot save the settings to memory: memory registry: creating 'Software\\Tolvane2' refused.");
  EXPECT_TRUE(watched.keys.empty());
  EXPECT_EQ(w.Registry, nullptr);
}

TEST_F(SettingsTest, ValueThatCannotBeWrittenEndsTheSave) {
  TfrmMain& w = Create();
  w.ComboBox1->SetItemIndex(2);
  w.ComboBox2->SetItemIndex(3);
  w.ComboBox3->SetItemIndex(4);
  watched.failWriteOf = "SEL_CHUNIT";
  w.OvalButton2->click();
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[1].text, "Failed to set data for 'SEL_CHUNIT'.");
  EXPECT_EQ(dialogs.shown[1].caption, "Tolvane 2.00");
  EXPECT_EQ(Stored("SEL_ANIMAL"), 2);
  EXPECT_EQ(Stored("SEL_CHTIME"), 3);
  EXPECT_EQ(Stored("SEL_CHUNIT"), 0);
  EXPECT_EQ(w.Registry, nullptr);
  EXPECT_EQ(watched.usesWithoutAccessor, 0);
}

// Only the lists and the page follow a load: picture, sweep start and the
// radio buttons stay, while OutputChoice takes the stored value.
TEST_F(SettingsTest, LoadCommandSetsListsAndPageOnly) {
  TfrmMain& w = Create();
  Store(2, 5, 9, 1, 1);
  dialogs.answers = {mrNo};
  w.OvalButton1->click();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_TRUE(SameBox(dialogs.shown[0], "Confirm", kLoadQuestion, platform::qt::mtConfirmation, mbYes | mbNo));
  EXPECT_EQ(w.ComboBox1->ItemIndex(), 0);
  EXPECT_FALSE(w.CheckBox1->isChecked());
  EXPECT_EQ(w.OutputChoice, 2);

  dialogs.answers = {mrYes};
  w.OvalButton1->click();
  EXPECT_EQ(dialogs.shown.size(), 2u);  // no box after a load
  EXPECT_EQ(w.ComboBox1->currentText(), QString::fromUtf8("หนู (Rat)"));
  EXPECT_EQ(w.ComboBox2->currentText(), QStringLiteral("15"));
  EXPECT_EQ(w.ComboBox3->currentText(), QStringLiteral("1000"));
  EXPECT_EQ(w.PageControl1->ActivePageIndex(), 2);
  EXPECT_TRUE(w.CheckBox1->isChecked());
  EXPECT_TRUE(w.ComboBox3->isEnabled());
  EXPECT_EQ(w.OutputChoice, 1);
  EXPECT_TRUE(w.RadioButton2->isChecked());
  EXPECT_EQ(Picture(w.Image1), Picture(w.Image2));
  EXPECT_EQ(w.SweepStart, 15000);
}

TEST_F(SettingsTest, LoadOfAStoredNoSelectionLeavesTheListsEmpty) {
  TfrmMain& w = Create();
  Store(-1, -1, -1, 0, 2);
  w.OvalButton1->click();
  EXPECT_EQ(w.ComboBox1->ItemIndex(), -1);
  EXPECT_EQ(w.ComboBox2->ItemIndex(), -1);
  EXPECT_EQ(w.ComboBox3->ItemIndex(), -1);
  EXPECT_EQ(w.PageControl1->ActivePageIndex(), -1);
  EXPECT_EQ(dialogs.shown.size(), 1u);
}

// A value that cannot be read ends the load there: the values before it are
// taken, the lists and the page are not set.
TEST_F(SettingsTest, LoadThatFailsOnAValueChangesNothingVisible) {
  TfrmMain& w = Create();
  const struct {
    const char* name;
    std::vector<std::pair<const char*, std::int32_t>> values;  // what the key holds
    const char* error;
    std::int32_t animal;
  } cases[] = {
      {"EmptyKey", {}, "Failed to get data for 'SEL_ANIMAL'.", 0},
      {"NoStep", {{"SEL_ANIMAL", 2}, {"SEL_CHTIME", 3}}, "Failed to get data for 'SEL_CHUNIT'.", 2},
      {"NoKey", {}, "Failed to get data for 'SEL_ANIMAL'.", 0},
  };
  for (const auto& c : cases) {
    watched.keys.clear();
    SavedAnimal = 0;
    if (std::string(c.name) != "NoKey") {
      Unwatched unwatched(watched);
      platform::TRegistry writer(watched);
      ASSERT_TRUE(writer.OpenKey("\\Software\\Tolvane2", true));
      for (const auto& [value, number] : c.values) writer.WriteInteger(value, number);
    }
    dialogs.shown.clear();
    w.OvalButton1->click();
    ASSERT_EQ(dialogs.shown.size(), 2u) << c.name;
    EXPECT_EQ(dialogs.shown[1].text, c.error) << c.name;
    EXPECT_EQ(dialogs.shown[1].caption, "Tolvane 2.00");
    EXPECT_EQ(SavedAnimal, c.animal) << c.name;
    EXPECT_EQ(w.ComboBox1->ItemIndex(), 0) << c.name;
    EXPECT_EQ(w.PageControl1->ActivePageIndex(), 0) << c.name;
    // A missing key is created by the load.
    EXPECT_TRUE(w.SettingsExist()) << c.name;
  }
  EXPECT_EQ(w.Registry, nullptr);
  EXPECT_EQ(watched.usesWithoutAccessor, 0);
}
