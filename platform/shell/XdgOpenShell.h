// The desktop's URL handler: xdg-open, found on PATH, started with the address
// as its one argument (no shell in between), with stdin, stdout and stderr on
// /dev/null. The window handle means nothing to xdg-open.
#pragma once

#include "platform/Shell.h"

namespace platform {

class XdgOpenShell final : public Shell {
 public:
  // True once xdg-open has started; what it then makes of the address is its
  // own affair. Returns without waiting for it.
  bool OpenUrl(WindowHandle window, const std::string& url) override;
};

}  // namespace platform
