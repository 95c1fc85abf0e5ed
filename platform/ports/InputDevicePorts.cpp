#include "platform/ports/InputDevicePorts.h"

#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace platform {
namespace fs = std::filesystem;

namespace {

constexpr int kDeviceOpenFlags = O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

std::vector<fs::path> SortedEntries(const fs::path& dir) {
  std::vector<fs::path> entries;
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
    entries.push_back(it->path());
  std::sort(entries.begin(), entries.end());
  return entries;
}

bool IsCharDevice(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
}

bool NamedPcSpeaker(const fs::path& path) {
  const int fd = open(path.c_str(), kDeviceOpenFlags);
  if (fd < 0) return false;
  // Only ask a device: the request number means something else elsewhere.
  char name[256] = {};
  const bool match = IsCharDevice(fd) && ioctl(fd, EVIOCGNAME(sizeof name - 1), name) >= 0 &&
                     std::strcmp(name, "PC Speaker") == 0;
  close(fd);
  return match;
}

}  // namespace

InputDevicePorts::~InputDevicePorts() {
  if (fd_ >= 0) close(fd_);
}

void InputDevicePorts::Out(std::uint16_t port, std::uint8_t value) {
  model_.Out(port, value);
  std::uint32_t hz = model_.ToneHz();
  if (hz >= kKernelToneLimitHz) {
    if (!warned_)
      warnings_ << "tolvane: the kernel's PC-speaker driver sounds only below " << kKernelToneLimitHz
                << " Hz; higher tones are played at " << kKernelToneLimitHz - 1 << " Hz\n";
    warned_ = true;
    hz = kKernelToneLimitHz - 1;
  }
  if (static_cast<std::int64_t>(hz) != sent_) SendTone(hz);
}

void InputDevicePorts::SendTone(std::uint32_t hz) {
  input_event events[2] = {};
  events[0].type = EV_SND;
  events[0].code = SND_TONE;
  events[0].value = static_cast<std::int32_t>(hz);
  events[1].type = EV_SYN;
  events[1].code = SYN_REPORT;
  ssize_t written;
  do {
    written = write(fd_, events, sizeof events);
  } while (written < 0 && errno == EINTR);
  // A tone that did not get through is tried again at the next port write.
  sent_ = written == static_cast<ssize_t>(sizeof events) ? static_cast<std::int64_t>(hz) : -1;
}

std::string FindSpeakerDevice(const std::string& inputDir) {
  const fs::path dir(inputDir);
  for (const fs::path& entry : SortedEntries(dir / "by-path"))
    if (entry.filename().string().ends_with("-pcspkr-event-spkr")) return entry.string();
  for (const fs::path& entry : SortedEntries(dir))
    if (entry.filename().string().starts_with("event") && NamedPcSpeaker(entry)) return entry.string();
  return {};
}

int OpenSpeakerDevice(const std::string& path) {
  if (path.empty()) return -1;
  std::error_code error;
  const fs::path real = fs::canonical(path, error);
  if (error || !real.string().starts_with("/dev/input/")) return -1;
  const int fd = open(real.c_str(), kDeviceOpenFlags);
  if (fd < 0) return -1;
  if (!IsCharDevice(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace platform
