// Opening an address with the desktop's URL handler. The address is handed to
// the handler as one argument, never through a shell.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// An opaque window handle (the window on whose behalf something is done).
using WindowHandle = std::uintptr_t;

class Shell {
 public:
  virtual ~Shell() = default;
  // Asks the desktop to open url; false when it could not be handed over.
  virtual bool OpenUrl(WindowHandle window, const std::string& url) = 0;
};

// The process-wide shell: xdg-open until another is installed.
Shell& SystemShell();
// Installs the process-wide shell (not owned); nullptr puts the desktop one back.
// Returns the one installed before (nullptr for the desktop one).
Shell* SetSystemShell(Shell* shell);

}  // namespace platform
