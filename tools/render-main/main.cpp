// render-main OUTPUT.png: builds the main window with settings, sound, speaker
// and dialogs all kept in memory, shows it and writes its picture. The stored
// choices are those of a typical run (the cockroach, automatic change every 10
// seconds by 1000 Hz, the sound card). Nothing of the user's is read or touched.
#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <utility>

#include "UMain/MainWindow.h"
#include "platform/Ports.h"
#include "platform/Registry.h"
#include "platform/capture/CapturePlayer.h"
#include "platform/qt/Application.h"
#include "platform/qt/RecordingDialogs.h"

namespace {

// Ports with nothing behind them: the window switches the speaker off at start.
class SilentPorts : public platform::PortIO {
 public:
  void Out(std::uint16_t, std::uint8_t) override {}
  std::uint8_t In(std::uint16_t) override { return 0; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: render-main OUTPUT.png\n");
    return 2;
  }
  QApplication application(argc, argv);
  platform::qt::SetApplicationTitle("Tolvane 2.00");
  platform::MemoryRegistry registry;
  platform::SetSystemRegistry(&registry);
  {
    platform::TRegistry settings(registry);
    settings.OpenKey("\\Software\\Tolvane2", true);
    const std::pair<const char*, std::int32_t> values[] = {
        {"SEL_ANIMAL", 1}, {"SEL_CHTIME", 3}, {"SEL_CHUNIT", 9}, {"SEL_RUNAUTO", 1}, {"SEL_OUTPUT", 2}};
    for (const auto& [name, value] : values) settings.WriteInteger(name, value);
  }
  SilentPorts ports;
  platform::SetSystemPorts(&ports);
  platform::ScopedCapturePlayer player;
  platform::qt::ScopedRecordingDialogs dialogs;

  bool saved = false;
  {
    TfrmMain window;
    window.show();
    QApplication::processEvents();
    saved = window.grab().save(QString::fromLocal8Bit(argv[1]), "PNG");
    for (const platform::qt::DialogRequest& box : dialogs.shown)
      std::fprintf(stderr, "render-main: box '%s': %s\n", box.caption.c_str(), box.text.c_str());
  }
  platform::SetSystemPorts(nullptr);
  platform::SetSystemRegistry(nullptr);
  if (!saved) {
    std::fprintf(stderr, "render-main: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s\n", argv[1]);
  return 0;
}
