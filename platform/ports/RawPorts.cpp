#include "platform/ports/RawPorts.h"

#include "platform/ports/Pit8254.h"

#if (defined(__x86_64__) || defined(__i386__)) && __has_include(<sys/io.h>)
#include <sys/io.h>

#include <thread>

namespace platform {
namespace {

// An in or out without the right kills the process, so the instructions run
// only on the two port ranges granted, and only on the thread that holds the
// grant (the kernel keeps the right per thread).
class RawPorts final : public PortIO {
 public:
  void Out(std::uint16_t port, std::uint8_t value) override {
    if (Granted(port)) outb(value, port);
  }
  std::uint8_t In(std::uint16_t port) override { return Granted(port) ? inb(port) : 0xFF; }
  const char* Name() const override { return "raw ports"; }

 private:
  bool Granted(std::uint16_t port) const {
    return std::this_thread::get_id() == owner_ &&
           (port == kPitChannel2Port || port == kPitCommandPort || port == kSpeakerControlPort);
  }

  std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace

std::unique_ptr<PortIO> OpenRawPorts() {
  if (ioperm(kPitChannel2Port, 2, 1) != 0) return nullptr;
  if (ioperm(kSpeakerControlPort, 1, 1) != 0) {
    ioperm(kPitChannel2Port, 2, 0);
    return nullptr;
  }
  return std::make_unique<RawPorts>();
}

}  // namespace platform

#else

namespace platform {
std::unique_ptr<PortIO> OpenRawPorts() { return nullptr; }
}  // namespace platform

#endif
