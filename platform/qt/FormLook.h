// What the program's windows share in how they are made: controls named as
// the window description names them, the classic dialog face, the panel
// bevel, and a place in the middle of the desktop.
#pragma once

#include <QString>

class QFrame;
class QWidget;

namespace platform::qt {

template <class Widget>
Widget* Named(Widget* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// "MS Sans Serif" is not on Linux; Liberation Sans is metric-compatible with
// the face it stood beside (Arial), where fontconfig's default is wider.
void SetFormFont(QWidget* form);

// A raised inner and a lowered outer bevel.
QFrame* Bevelled(QFrame* frame);

// Centred on the primary screen's free area; left where it is without one.
void CentreOnDesktop(QWidget* window);

}  // namespace platform::qt
