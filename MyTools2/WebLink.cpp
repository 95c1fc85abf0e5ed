#include <algorithm>
#include <array>
#include <string_view>

#include "MyTools2/MyTools2.h"

namespace {

// What an empty address opens: the program's own page.
constexpr std::string_view kDefaultWebAddress = "https://tolvane.example.org/";
constexpr std::string_view kAddressScheme = "http://";
// 255 characters and the terminating zero.
constexpr std::size_t kBufferSize = 256;

}  // namespace

void OpenWebAddress(platform::WindowHandle window, const std::string& address) {
  std::array<char, kBufferSize> buffer{};
  std::copy(kDefaultWebAddress.begin(), kDefaultWebAddress.end(), buffer.begin());
  if (!address.empty()) {
    // An address that does not fit is refused rather than cut short, which
    // could open some other page.
    if (kAddressScheme.size() + address.size() > kBufferSize - 1) return;
    buffer.fill('\0');
    const auto end = std::copy(kAddressScheme.begin(), kAddressScheme.end(), buffer.begin());
    std::copy(address.begin(), address.end(), end);
  }
  // Whether a browser came up is the desktop's business; nothing is reported.
  (void)platform::SystemShell().OpenUrl(window, buffer.data());
}
