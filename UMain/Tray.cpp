// The tray icon, the animation timer with the clock and the running
// indicator, the status bar's handler and the window's visibility.
#include <QMenu>
#include <QMetaObject>
#include <QTime>

#include "UAbout/UAbout.h"
#include "UMain/MainWindow.h"
#include "platform/qt/Application.h"
#include "platform/qt/Colors.h"
#include "platform/qt/DateTime.h"
#include "platform/qt/ImageList.h"
#include "platform/qt/Shape.h"
#include "platform/qt/StatusBar.h"
#include "platform/qt/Timer.h"

namespace {
constexpr std::uint32_t kTrayIconId = 1;
constexpr std::uint32_t kTrayCallbackMessage = 0x0800;
constexpr const char* kTrayTip = "Tolvane 2.00 :P";
}  // namespace

using namespace platform::qt::colors;

// The record is filled anew for every command; what the area answers is not
// looked at (a lost icon is not added again, later modifies fail quietly).
void TfrmMain::NotifyTray(TNotifyIconMessage message, const QIcon& icon) {
  platform::NotifyIconData data;
  data.hWnd = this;
  data.uID = kTrayIconId;
  data.uFlags = platform::NIF_MESSAGE | platform::NIF_ICON | platform::NIF_TIP;
  data.uCallbackMessage = kTrayCallbackMessage;
  data.hIcon = icon;
  data.SetTip(kTrayTip);
  platform::ShellNotifyIcon(message, data);
}

void TfrmMain::RemoveTrayIcon() {
  if (!TrayIcon) return;
  NotifyTray(NIM_DELETE, *TrayIcon);
  TrayIcon.reset();
}

// The area calls in from Qt's signal delivery, which cannot carry a failure:
// it goes to the standard error box like any handler's.
void TfrmMain::TrayMessage(std::uint32_t message, std::uint32_t lParam) {
  if (message == kTrayCallbackMessage) platform::qt::Dispatch([&] { WMTrayNotify(lParam); });
}

void TfrmMain::WMTrayNotify(std::uint32_t lParam) {
  switch (lParam) {
    case platform::WM_MOUSEMOVE:
      TrayCursorPos = platform::CursorPos();
      break;
    case platform::WM_LBUTTONDBLCLK:
      Show1Click();
      break;
    case platform::WM_RBUTTONUP:
      // The menu opens where the cursor last crossed the icon, and the window
      // stays where it is (hidden or behind others).
      PopupMenu1->popup(TrayCursorPos);
      break;
    default:
      break;
  }
}

// Minimising would leave an iconified window with its taskbar entry; the
// program lives in the tray instead. Hidden once the state change has
// completed, and only if the window is still minimised by then.
void TfrmMain::AppMinimize() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (windowState() & Qt::WindowMinimized) hide();
      },
      Qt::QueuedConnection);
}

// Restored first: a window hidden while minimised would otherwise come back
// iconified.
void TfrmMain::Show1Click() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void TfrmMain::Close1Click() { close(); }

void TfrmMain::OvalButton6Click() { close(); }

void TfrmMain::Timer1Timer() {
  StatusBar1->SetPanelText(1, platform::qt::LongTimeText(QTime::currentTime()));

  ++TrayFrame;
  if (TrayFrame > ImageList1->Count() - 1) TrayFrame = 0;
  // No icon once it has been removed (or when start-up failed before it was
  // made): nothing to animate.
  if (TrayIcon) {
    *TrayIcon = ImageList1->Icon(TrayFrame);
    NotifyTray(NIM_MODIFY, *TrayIcon);
  }

  BlinkPhase = !BlinkPhase;
  if (Timer2->Enabled()) {
    Shape3->SetBrushColor(BlinkPhase ? clOlive : clTeal);
    Shape4->SetBrushColor(BlinkPhase ? clTeal : clOlive);
  }
}

// Qt's exec() runs the event loop, so the timers and the tray icon go on
// while the box is open; the window behind it takes no input.
void TfrmMain::StatusBar1MouseDown(Qt::MouseButton button, int, int) {
  if (button == Qt::RightButton && AboutBox != nullptr) AboutBox->exec();
}
