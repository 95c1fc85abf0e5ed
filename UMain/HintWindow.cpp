#include "UMain/HintWindow.h"

#include <QApplication>
#include <QToolTip>
#include <QWidget>

QFont TMyHintWindow::HintFont() { return QFont(QStringLiteral("Times New Roman"), 14); }

void TMyHintWindow::Install() {
  QToolTip::hideText();
  QToolTip::setFont(HintFont());
  // Qt passes a new hint face on to hint windows that exist only while its
  // event loop runs, and it hands the next hint to a window that is still
  // fading out: such a window gets the face here.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->inherits("QTipLabel")) window->setFont(HintFont());
}
