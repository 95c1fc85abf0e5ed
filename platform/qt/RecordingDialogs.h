// A Dialogs double for tests: records every box and answers it at once, with
// the next queued answer or, when none is queued, the box's first button.
// whileOpen runs while a box is "open", as code dispatched by a real box's
// event loop would.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "platform/qt/Dialogs.h"
#include "platform/ScopedInstall.h"

namespace platform::qt {

class RecordingDialogs : public Dialogs {
 public:
  TModalResult Show(const DialogRequest& request) override;

  std::vector<DialogRequest> shown;
  std::deque<TModalResult> answers;
  std::function<void(const DialogRequest&)> whileOpen;
};

using ScopedRecordingDialogs = ScopedInstall<RecordingDialogs, Dialogs, &SetSystemDialogs>;

}  // namespace platform::qt
