// TfrmMain: the main window. It owns every control, the tone generator
// ToneGen1, the two timers, the two image lists and the tray menu.
//
// Sources: MainWindow.cpp (controls and layout), FormCreate.cpp (start-up and
// close), Pests.cpp (pest profiles and selection), Run.cpp (run, sweep and
// output), TestSound.cpp, Settings.cpp, Tray.cpp (tray icon, status bar,
// visibility).
#pragma once

#include <QIcon>
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "platform/Component.h"
#include "platform/tray/NotifyIcon.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QRadioButton;
class QSlider;
class TToneGen;

namespace platform {
class TRegistry;
}
namespace platform::qt {
class TComboBox;
class TImageList;
class TOvalButton;
class TPageControl;
class TShape;
class TStatusBar;
class TTabSheet;
class TTimer;
}  // namespace platform::qt

using platform::qt::TComboBox;
using platform::qt::TImageList;
using platform::qt::TOvalButton;
using platform::qt::TPageControl;
using platform::qt::TShape;
using platform::qt::TStatusBar;
using platform::qt::TTabSheet;
using platform::qt::TTimer;

// Loaded list indices on their way from LoadSettings to the lists.
extern std::int32_t SavedAnimal;
extern std::int32_t SavedChangeTime;
extern std::int32_t SavedChangeUnit;

class TfrmMain;
extern TfrmMain* frmMain;

// The notification-area commands of NotifyTray: add, modify, delete.
using TNotifyIconMessage = std::uint32_t;
using platform::NIM_ADD;
using platform::NIM_DELETE;
using platform::NIM_MODIFY;

class TfrmMain : public QWidget, public platform::TrayCallbackTarget {
 public:
  // Builds the controls, then runs FormCreate; a failure in it is shown in the
  // standard error box and the window is created all the same.
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  // Components, in the order of the window description.
  QFrame* Panel1;
  TOvalButton* OvalButton1;
  TOvalButton* OvalButton2;
  TOvalButton* OvalButton3;
  TOvalButton* OvalButton4;
  TOvalButton* OvalButton5;
  TOvalButton* OvalButton6;
  QLabel* Label1;
  TComboBox* ComboBox1;
  QCheckBox* CheckBox1;
  QLabel* Label2;
  QLabel* Label3;
  TComboBox* ComboBox2;
  QLabel* Label4;
  QLabel* Label5;
  TComboBox* ComboBox3;
  QFrame* Panel2;
  QLabel* Image1;
  QFrame* Bevel1;
  TShape* Shape1;
  TShape* Shape2;
  TShape* Shape3;
  TShape* Shape4;
  TShape* Shape5;
  TShape* Shape6;
  QLabel* Label6;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  TPageControl* PageControl1;
  TTabSheet* TabSheet1;
  QSlider* TrackBar1;
  TTabSheet* TabSheet2;
  QSlider* TrackBar2;
  TTabSheet* TabSheet3;
  QSlider* TrackBar3;
  QLabel* Image2;
  QLabel* Image3;
  QLabel* Image4;
  TStatusBar* StatusBar1;
  QMenu* PopupMenu1;
  QAction* Show1;
  QAction* N1;
  QAction* Test1;
  QAction* Runprogram1;
  QAction* Stopprog1;
  QAction* N2;
  QAction* Close1;
  std::unique_ptr<TImageList> ImageList1;
  std::unique_ptr<TImageList> ImageList2;
  TTimer* Timer1;
  TTimer* Timer2;
  TToneGen* ToneGen1;

  // The outputs as OutputChoice and SelectedOutput name them (0: none).
  static constexpr std::int32_t kOutputSpeaker = 1;
  static constexpr std::int32_t kOutputCard = 2;

  // Fields.
  std::unique_ptr<QIcon> TrayIcon;
  platform::TRegistry* Registry = nullptr;
  std::int32_t SweepStart = 0;
  std::int32_t OutputChoice = 0;
  bool BlinkPhase = false;
  std::int32_t TrayFrame = 0;
  QPoint TrayCursorPos;

  // Start-up and close.
  void FormCreate();
  void FormClose();

  // Pest selection.
  void ComboBox1Change();
  void PageControl1Change();
  // Picture into Image1 and SweepStart for pest index (no change for an index
  // that selects no pest).
  void SelectPest(std::int32_t index);
  // The slider of page index; nullptr when the index selects no page.
  QSlider* PageSlider(std::int32_t index) const;

  // The run, the sweep and the outputs.
  void OvalButton4Click();
  void Runprogram1Click();
  void OvalButton5Click();
  void Stopprog1Click();
  void Timer2Timer();
  void CheckBox1Click();
  void RadioButton1Click();
  void RadioButton2Click();
  std::int32_t SelectedOutput() const;
  void StartRunTimer();
  void EmitSpeakerTone();
  void EmitCardTone();
  void SetupToneGen(bool looped);
  void PlayCardTone(std::int32_t frequency, std::int32_t duration);
  void ShowOutputChoice();
  void EnableAutoChange(bool enabled);

  // The test sound.
  void OvalButton3Click();
  void Test1Click();
  void PlayCardNote(char letter, char octaveDigit);
  void PlaySpeakerTone(std::uint16_t frequency, std::uint32_t milliseconds);
  void TestSpeaker();
  void TestSoundCard();

  // Settings.
  void OvalButton1Click();
  void OvalButton2Click();
  bool SettingsExist();
  bool SaveSettings();
  void LoadSettings();
  // Puts the loaded indices into the three lists and turns to the chosen pest's page.
  void ShowLoadedSettings();

  // Tray icon, status bar and visibility.
  void NotifyTray(TNotifyIconMessage message, const QIcon& icon);
  void RemoveTrayIcon();
  // The icon's callback message; lParam carries the mouse message.
  void TrayMessage(std::uint32_t message, std::uint32_t lParam) override;
  void WMTrayNotify(std::uint32_t lParam);
  void AppMinimize();
  void Show1Click();
  void Close1Click();
  void OvalButton6Click();
  void Timer1Timer();
  void StatusBar1MouseDown(Qt::MouseButton button, int x, int y);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void CreateControls();
  void ConnectHandlers();

  // Owner of the non-visual components (ToneGen1).
  platform::TComponent FComponents{nullptr};
};
