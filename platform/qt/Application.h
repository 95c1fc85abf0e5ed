// What the program needs of an application object beyond Qt's: its title,
// the standard error box for failures that escape an event handler, and the
// minimise notification.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace platform::qt {

// The title captions the application's standard error boxes.
const std::string& ApplicationTitle();
void SetApplicationTitle(std::string title);

// The application's standard error box: the message with a full stop added
// unless it ends with one, the title as caption, an error icon and OK. Only one
// is open at a time: a failure while one is open (a timer tick dispatched by
// the box's own event loop) is dropped rather than stacking another box.
void ShowException(const std::exception& error);

// Runs an event handler the way the toolkit's dispatch does: a failure that
// escapes it goes to the standard error box and the program goes on. Qt cannot
// carry exceptions through its event loop, so every handler goes through here.
template <class Handler>
void Dispatch(Handler&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

// A slot that dispatches object->method().
template <class T>
auto Handler(T* object, void (T::*method)()) {
  return [object, method] { Dispatch([&] { (object->*method)(); }); };
}

// The application's minimise handler, run when the main window is minimised.
void SetOnMinimize(std::function<void()> handler);
void Minimized();

}  // namespace platform::qt
