#include "platform/qt/RecordingDialogs.h"

namespace platform::qt {

TModalResult RecordingDialogs::Show(const DialogRequest& request) {
  shown.push_back(request);
  if (whileOpen) whileOpen(request);
  if (!answers.empty()) {
    const TModalResult answer = answers.front();
    answers.pop_front();
    return answer;
  }
  if (request.buttons & mbYes) return mrYes;
  if (request.buttons & mbOK) return mrOk;
  if (request.buttons & mbNo) return mrNo;
  return mrCancel;
}

}  // namespace platform::qt
