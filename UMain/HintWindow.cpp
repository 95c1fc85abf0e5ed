#include "UMain/HintWindow.h"

#include <QToolTip>

QFont TMyHintWindow::HintFont() { return QFont(QStringLiteral("Times New Roman"), 14); }

void TMyHintWindow::Install() {
  QToolTip::hideText();
  // The face of Qt's one hint window, for every hint from now on; Qt hands it
  // to a hint window that is still fading out, too.
  QToolTip::setFont(HintFont());
}
