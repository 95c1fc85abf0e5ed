// A shell that opens nothing and records every request; ScopedRecordingShell
// installs one as the system shell for its lifetime.
#pragma once

#include <string>
#include <vector>

#include "platform/Shell.h"
#include "platform/ScopedInstall.h"

namespace platform {

class RecordingShell : public Shell {
 public:
  struct Request {
    WindowHandle window = 0;
    std::string url;
  };

  bool OpenUrl(WindowHandle window, const std::string& url) override {
    requests.push_back({window, url});
    return result;
  }

  bool result = true;             // what OpenUrl answers
  std::vector<Request> requests;  // what was asked
};

using ScopedRecordingShell = ScopedInstall<RecordingShell, Shell, &SetSystemShell>;

}  // namespace platform
