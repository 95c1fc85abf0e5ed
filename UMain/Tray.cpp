// The tray icon, the status bar's handler and the window's visibility. These
// are the places where the notification-area work plugs in; until it does the
// program keeps no icon and its window behaves as an ordinary one.
#include <QGuiApplication>

#include "UMain/MainWindow.h"

void TfrmMain::NotifyTray(TNotifyIconMessage, const QIcon&) {}

void TfrmMain::RemoveTrayIcon() {
  if (!TrayIcon) return;
  NotifyTray(NIM_DELETE, *TrayIcon);
  TrayIcon.reset();
}

void TfrmMain::AppMinimize() {}

void TfrmMain::Show1Click() {}

void TfrmMain::Close1Click() { close(); }

void TfrmMain::OvalButton6Click() { close(); }

void TfrmMain::Timer1Timer() {}

void TfrmMain::StatusBar1MouseDown(Qt::MouseButton, int, int) {}
