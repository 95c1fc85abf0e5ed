#include "platform/Shell.h"
#include "platform/shell/XdgOpenShell.h"

namespace platform {
namespace {

XdgOpenShell desktopShell;
Shell* installed = &desktopShell;

}  // namespace

Shell& SystemShell() { return *installed; }

Shell* SetSystemShell(Shell* shell) {
  Shell* before = installed == &desktopShell ? nullptr : installed;
  installed = shell != nullptr ? shell : &desktopShell;
  return before;
}

}  // namespace platform
