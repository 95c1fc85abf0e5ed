#include "platform/qt/Application.h"

#include "platform/qt/Dialogs.h"

namespace platform::qt {
namespace {
std::string& Title() {
  static std::string title;
  return title;
}
std::function<void()>& OnMinimize() {
  static std::function<void()> handler;
  return handler;
}
bool errorBoxOpen = false;
}  // namespace

const std::string& ApplicationTitle() { return Title(); }
void SetApplicationTitle(std::string title) { Title() = std::move(title); }

void ShowException(const std::exception& error) {
  if (errorBoxOpen) return;
  std::string text = error.what();
  if (text.empty() || text.back() != '.') text += '.';
  errorBoxOpen = true;
  struct Closed {
    ~Closed() { errorBoxOpen = false; }
  } closed;
  SystemDialogs().Show({ApplicationTitle(), text, mtError, mbOK});
}

void SetOnMinimize(std::function<void()> handler) { OnMinimize() = std::move(handler); }

void Minimized() {
  if (OnMinimize()) OnMinimize()();
}

}  // namespace platform::qt
