// The input-device backend: the events the kernel's PC-speaker driver would
// get for the speaker functions' port bytes, decoded from a pipe and compared
// with the expected logs beside this test; and which device nodes it accepts.
#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MyTools2/MyTools2.h"
#include "platform/ports/InputDevicePorts.h"

namespace {
namespace fs = std::filesystem;

std::string EventText(const input_event& event) {
  std::ostringstream text;
  if (event.type == EV_SND && event.code == SND_TONE)
    text << "EV_SND SND_TONE ";
  else if (event.type == EV_SYN && event.code == SYN_REPORT)
    text << "EV_SYN SYN_REPORT ";
  else
    text << "type " << event.type << " code " << event.code << " ";
  text << event.value << "\n";
  return text.str();
}

// Everything that can be read from fd now, as one decoded event a line.
std::string DrainEvents(int fd) {
  std::string bytes;
  char chunk[4096];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<std::size_t>(n));
  std::string text;
  for (std::size_t at = 0; at + sizeof(input_event) <= bytes.size(); at += sizeof(input_event)) {
    input_event event;
    std::memcpy(&event, bytes.data() + at, sizeof event);
    text += EventText(event);
  }
  if (bytes.size() % sizeof(input_event) != 0) text += "partial event\n";
  return text;
}

std::string ExpectedLog(const std::string& name) {
  std::ifstream file(std::string(TOLVANE_SOURCE_DIR) + "/tests/mytools2/expected/" + name);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The backend writing into a pipe, installed as the system ports.
class InputDeviceFixture : public testing::Test {
 protected:
  void SetUp() override {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    reader_ = ends[0];
    writer_ = ends[1];
    ports_ = std::make_unique<platform::InputDevicePorts>(writer_, warnings_);
    previous_ = platform::SetSystemPorts(ports_.get());
  }
  void TearDown() override {
    platform::SetSystemPorts(previous_);
    ports_.reset();
    close(reader_);
  }

  int reader_ = -1;
  int writer_ = -1;  // owned by ports_
  std::ostringstream warnings_;
  std::unique_ptr<platform::InputDevicePorts> ports_;
  platform::PortIO* previous_ = nullptr;
};

TEST_F(InputDeviceFixture, RunSendsEveryChangeOfTone) {
  // Pitches come from 1193182 div (1193181 div f); beyond the driver's limit
  // they are held at 32766; an unchanged tone sends nothing; after SpeakerOff
  // the gate briefly sounds the old count until the new control word.
  SpeakerOn(15000);
  SpeakerOn(16000);
  SpeakerOn(16001);
  SpeakerOn(56000);
  SpeakerOn(40000);
  SpeakerOff();
  SpeakerOff();
  SpeakerOn(523);
  SpeakerOn(18);
  SpeakerOff();
  EXPECT_EQ(DrainEvents(reader_), ExpectedLog("input-device-run.log"));
}

TEST_F(InputDeviceFixture, FirstWriteSilencesWhatAnEarlierProcessLeftSounding) {
  SpeakerOff();
  EXPECT_EQ(DrainEvents(reader_), ExpectedLog("input-device-first-off.log"));
}

TEST_F(InputDeviceFixture, StatusPortReadsTheModel) {
  EXPECT_EQ(PortRead(0x61), 0x00);
  SpeakerOn(15000);
  EXPECT_EQ(PortRead(0x61), 0x03);
  SpeakerOff();
  EXPECT_EQ(PortRead(0x61), 0x00);
}

TEST_F(InputDeviceFixture, WarnsOnceAboutTheDriversLimit) {
  SpeakerOn(30000);  // 1193182 div 39 = 30594: within the limit
  EXPECT_EQ(warnings_.str(), "");
  SpeakerOn(56000);
  SpeakerOff();
  SpeakerOn(33000);
  const std::string text = warnings_.str();
  EXPECT_NE(text.find("32767 Hz"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

TEST_F(InputDeviceFixture, ToneThatDidNotGetThroughIsSentAgain) {
  // Fill the pipe so that the device write fails.
  std::size_t filler = 0;
  while (write(writer_, "x", 1) == 1) ++filler;
  ASSERT_EQ(errno, EAGAIN);
  SpeakerOn(523);
  std::vector<char> sink(filler);
  ASSERT_EQ(read(reader_, sink.data(), filler), static_cast<ssize_t>(filler));
  ASSERT_EQ(DrainEvents(reader_), "");

  PortWrite(0x61, 0x03);  // the same gate bits: the tone itself does not change
  EXPECT_EQ(DrainEvents(reader_), "EV_SND SND_TONE 523\nEV_SYN SYN_REPORT 0\n");
}

TEST(InputDeviceName, IsReported) {
  platform::InputDevicePorts ports(open("/dev/null", O_WRONLY | O_CLOEXEC));
  const platform::PortIO* previous = platform::SetSystemPorts(&ports);
  EXPECT_STREQ(platform::PortBackendName(), "input device");
  platform::SetSystemPorts(const_cast<platform::PortIO*>(previous));
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tolvane-ports-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  fs::path Touch(const fs::path& relative) const {
    fs::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative).put('\n');
    return path_ / relative;
  }

 private:
  fs::path path_;
};

TEST(FindSpeakerDevice, TakesThePcSpeakerEntryByPath) {
  TempDir dir;
  dir.Touch("by-path/platform-i8042-serio-0-event-kbd");
  const fs::path speaker = dir.Touch("by-path/platform-pcspkr-event-spkr");
  dir.Touch("by-path/pci-0000:00:14.0-usb-0:1:1.0-event-mouse");
  EXPECT_EQ(platform::FindSpeakerDevice(dir.path().string()), speaker.string());
}

TEST(FindSpeakerDevice, FindsNothingWithoutOne) {
  TempDir dir;
  dir.Touch("by-path/platform-i8042-serio-0-event-kbd");
  dir.Touch("event0");  // not a device: its name cannot be asked
  EXPECT_EQ(platform::FindSpeakerDevice(dir.path().string()), "");
  EXPECT_EQ(platform::FindSpeakerDevice((dir.path() / "missing").string()), "");
}

TEST(OpenSpeakerDevice, AcceptsOnlyCharacterDevicesUnderDevInput) {
  TempDir dir;
  const fs::path file = dir.Touch("by-path/platform-pcspkr-event-spkr");
  const fs::path link = dir.path() / "link-to-null";
  fs::create_symlink("/dev/null", link);
  const std::string refused[] = {"", (dir.path() / "missing").string(), file.string(), "/dev/null",
                                 link.string(), "/dev/input/../null", "/dev/input/../../etc/passwd"};
  for (const std::string& path : refused) {
    const int fd = platform::OpenSpeakerDevice(path);
    EXPECT_EQ(fd, -1) << path;
    if (fd >= 0) close(fd);
  }
}

}  // namespace
