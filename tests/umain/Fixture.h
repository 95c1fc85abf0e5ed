// What every main-window test installs: settings in memory, a capture sound
// player, ports that record the speaker, dialogs that answer on their own, and
// waits that are recorded instead of slept.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QToolTip>
#include <QLabel>
#include <QPixmap>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "UMain/MainWindow.h"
#include "platform/Ports.h"
#include "platform/Registry.h"
#include "platform/Sleep.h"
#include "platform/capture/CapturePlayer.h"
#include "platform/qt/Application.h"
#include "platform/qt/RecordingDialogs.h"
#include "platform/tray/RecordingNotifyArea.h"

// Failures show texts, not UTF-16 code units.
inline void PrintTo(const QString& text, std::ostream* os) { *os << text.toStdString(); }

// The speaker's ports as the hardware keeps them: port 0x61 gives back what
// was written, and a count for channel 2 is loaded low byte first.
class SpeakerPorts : public platform::PortIO {
 public:
  void Out(std::uint16_t port, std::uint8_t value) override {
    writes.push_back({port, value});
    if (port == 0x61) status = value;
    if (port == 0x42) {
      if (lowNext) low = value;
      else divisor = static_cast<std::uint16_t>(low | value << 8);
      lowNext = !lowNext;
    }
  }
  std::uint8_t In(std::uint16_t port) override { return port == 0x61 ? status : 0xFF; }

  bool Sounding() const { return (status & 3) == 3; }

  struct Write {
    std::uint16_t port;
    std::uint8_t value;
  };
  std::vector<Write> writes;
  std::uint8_t status = 0;
  std::uint16_t divisor = 0;

 private:
  bool lowNext = true;
  std::uint8_t low = 0;
};

// The divisor SpeakerOn loads for a frequency.
inline std::uint16_t DivisorOf(std::uint32_t frequency) {
  return static_cast<std::uint16_t>(1193181 / frequency);
}

inline std::vector<std::uint8_t> Bytes(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  return {rgb.constBits(), rgb.constBits() + rgb.sizeInBytes()};
}

class MainWindowTest : public testing::Test {
 protected:
  MainWindowTest() {
    SavedAnimal = SavedChangeTime = SavedChangeUnit = 0;
    QToolTip::setFont(QApplication::font());  // the standard hint window's
    platform::qt::SetApplicationTitle("Tolvane 2.00");
    previousRegistry_ = platform::SetSystemRegistry(&registry);
    previousPorts_ = platform::SetSystemPorts(&ports);
    previousSleep_ = platform::SetSleepHook([this](std::uint32_t ms) { sleeps.push_back(ms); });
  }
  ~MainWindowTest() override {
    window.reset();
    platform::SetSleepHook(previousSleep_);
    platform::SetSystemPorts(previousPorts_);
    platform::SetSystemRegistry(previousRegistry_);
  }

  // The settings key as a previous run left it.
  void Store(std::int32_t animal, std::int32_t time, std::int32_t unit, std::int32_t runAuto,
             std::int32_t output) {
    platform::TRegistry writer(registry);
    ASSERT_TRUE(writer.OpenKey("\\Software\\Tolvane2", true));
    writer.WriteInteger("SEL_ANIMAL", animal);
    writer.WriteInteger("SEL_CHTIME", time);
    writer.WriteInteger("SEL_CHUNIT", unit);
    writer.WriteInteger("SEL_RUNAUTO", runAuto);
    writer.WriteInteger("SEL_OUTPUT", output);
  }

  std::int32_t Stored(const std::string& name) {
    platform::TRegistry reader(registry);
    EXPECT_TRUE(reader.OpenKey("\\Software\\Tolvane2", false));
    return reader.ReadInteger(name);
  }

  TfrmMain& Create() {
    window = std::make_unique<TfrmMain>();
    return *window;
  }

  // The picture the holder of a pest carries, as bytes (empty when none).
  std::vector<std::uint8_t> Picture(const QLabel* label) { return Bytes(label->pixmap().toImage()); }

  platform::MemoryRegistry registry;
  SpeakerPorts ports;
  platform::ScopedCapturePlayer player;
  platform::qt::ScopedRecordingDialogs dialogs;
  platform::ScopedRecordingNotifyArea tray;  // no icon reaches the desktop
  std::vector<std::uint32_t> sleeps;
  std::unique_ptr<TfrmMain> window;

 private:
  platform::RegistryStore* previousRegistry_;
  platform::PortIO* previousPorts_;
  platform::SleepHook previousSleep_;
};
