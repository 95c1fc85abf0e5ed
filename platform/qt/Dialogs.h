// The toolkit's standard message dialogs: a text, a kind (which gives the
// caption and the icon) and a set of buttons; the answer is the button
// pressed. Every box goes through the installed Dialogs: the Qt message boxes
// in the program, a recorder that answers on its own in tests.
#pragma once

#include <cstdint>
#include <string>

namespace platform::qt {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

enum TMsgDlgBtn : std::uint32_t { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
using TMsgDlgButtons = std::uint32_t;

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

struct DialogRequest {
  std::string caption;
  std::string text;  // lines may be joined by "\r", "\n" or "\r\n"
  TMsgDlgType type = mtInformation;
  TMsgDlgButtons buttons = mbOK;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows the box modally and returns the button pressed; closing the box
  // without a button gives mrCancel (mrNo when there is no Cancel button but
  // a No button, mrOk for a box with OK alone).
  virtual TModalResult Show(const DialogRequest& request) = 0;
};

// The process-wide dialogs; the Qt message boxes until another is installed.
Dialogs& SystemDialogs();
// Installs dialogs (not owned); nullptr puts the Qt ones back. Returns the one
// installed before (nullptr for the Qt ones).
Dialogs* SetSystemDialogs(Dialogs* dialogs);

// The caption a box of this kind carries: "Warning", "Error", "Information",
// "Confirm".
const char* DialogCaption(TMsgDlgType type);

// The standard message dialog, captioned by its kind.
TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);

// Routes platform::ShowMessageBox (the boxes of code below the window layer)
// through SystemDialogs().
void InstallMessageBoxHandler();

// Qt's message boxes. Lines joined by a lone "\r" are shown on lines of their
// own, as the system the texts were written for shows them.
class QtDialogs : public Dialogs {
 public:
  TModalResult Show(const DialogRequest& request) override;
};

}  // namespace platform::qt
