// A plain message box for code below the window layer (the tone generator's
// design-time range message). The program installs a handler that shows a real
// box; until then the text goes to standard error. Tests install a recorder.
#pragma once

#include <functional>
#include <string>

namespace platform {

enum class MessageIcon { Information, Warning, Error, Question };

using MessageBoxHandler =
    std::function<void(const std::string& text, const std::string& caption, MessageIcon icon)>;

// Shows text with an OK button and no owner window.
void ShowMessageBox(const std::string& text, const std::string& caption, MessageIcon icon);

// Installs the handler; an empty one puts the standard-error fallback back.
// Returns the handler that was installed before.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace platform
