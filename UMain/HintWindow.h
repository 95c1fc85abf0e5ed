// TMyHintWindow: every hint of the program (the tool-bar buttons' and the
// status bar's) in a larger serif face. Qt draws all hints in one tooltip
// window of its own, so the class is that window's look, installed for the
// whole application.
#pragma once

#include <QFont>

class TMyHintWindow {
 public:
  // "Times New Roman", 14 points (fontconfig answers with a metric twin such
  // as Liberation Serif where the face itself is missing).
  static QFont HintFont();

  // Switches hints off (a hint on screen goes), makes this the look of the
  // hint window, and switches hints on again: every hint from now on is drawn
  // in HintFont. Needs the application object.
  static void Install();
};
