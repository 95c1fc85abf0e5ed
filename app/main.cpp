// The program entry: the application, the hidden main window, the about box,
// the event loop.
#include <QApplication>
#include <QIcon>
#include <memory>

#include "UAbout/UAbout.h"
#include "UMain/MainWindow.h"
#include "platform/SoundPlayer.h"
#include "platform/qt/Application.h"
#include "platform/qt/Dialogs.h"
#include "platform/qt/QuitOnSignal.h"
#include "platform/tray/SingleInstance.h"
#ifdef TOLVANE_HAVE_SDL
#include "platform/sdl/SdlPlayer.h"
#endif

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  platform::qt::SetApplicationTitle("Tolvane 2.00");
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/art/tolvane-64.png")));
  // The program lives without a visible window: closing the about box must
  // not end it. Closing the main window does (TfrmMain::closeEvent).
  QApplication::setQuitOnLastWindowClosed(false);
  platform::qt::InstallMessageBoxHandler();
  platform::qt::QuitOnSignal();

  // One program per user: a second start shows the first one's window, as
  // its "Show screen" does, and ends.
  platform::SingleInstance instance;
  switch (instance.ClaimInstance()) {
    case platform::SingleInstance::Claim::ShownOther:
      return 0;
    case platform::SingleInstance::Claim::OtherNotAnswering:
      return 1;
    case platform::SingleInstance::Claim::First:
      break;
  }

  // Without a device the player plays nothing and reports no device; the
  // sound-card test then says so.
#ifdef TOLVANE_HAVE_SDL
  const std::unique_ptr<platform::SoundPlayer> player = platform::OpenSdlPlayer();
  if (player) platform::SetSystemSoundPlayer(player.get());
#endif

  auto mainWindow = std::make_unique<TfrmMain>();
  frmMain = mainWindow.get();
  instance.SetShowRequestHandler([] {
    if (frmMain != nullptr) frmMain->Show1Click();
  });
  auto aboutBox = std::make_unique<TAboutBox>();
  AboutBox = aboutBox.get();
  // The main window is never shown at start: the program lives in the tray.

  const int result = QApplication::exec();

  // The loop may end without the window being closed (log-off, shutdown).
  if (frmMain != nullptr) frmMain->RemoveTrayIcon();
  AboutBox = nullptr;
  aboutBox.reset();
  frmMain = nullptr;
  mainWindow.reset();
#ifdef TOLVANE_HAVE_SDL
  platform::SetSystemSoundPlayer(nullptr);
#endif
  return result;
}
