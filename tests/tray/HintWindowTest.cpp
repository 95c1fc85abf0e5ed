// TMyHintWindow: once installed, the hints of the program's controls are drawn
// in Times New Roman 14, which fontconfig gives as Liberation Serif here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QHelpEvent>
#include <QPushButton>
#include <QToolTip>

#include "UMain/HintWindow.h"

namespace {

// The window Qt shows a hint in, when one is on screen.
QWidget* ShownHint() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->inherits("QTipLabel") && window->isVisible()) return window;
  return nullptr;
}

// Asks button for its hint the way the pointer resting on it does.
QWidget* HintOf(QPushButton& button) {
  QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), button.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(&button, &event);
  return ShownHint();
}

bool InHintFont(const QWidget* hint) {
  const QFontInfo face(hint->font());
  return hint->font().family() == "Times New Roman" && face.pointSize() == 14 &&
         face.family() == "Liberation Serif";
}

class HintWindow : public testing::Test {
 protected:
  void SetUp() override {
    button.setToolTip("Load option");
    button.show();
  }
  QPushButton button{"Load"};
};

TEST_F(HintWindow, ControlHintsUseTheSerifFaceOnceInstalled) {
  QWidget* before = HintOf(button);
  ASSERT_NE(before, nullptr);
  EXPECT_FALSE(InHintFont(before));  // the stock look differs, or this test proves nothing
  QToolTip::hideText();
  QApplication::processEvents();

  TMyHintWindow::Install();
  QWidget* after = HintOf(button);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(QToolTip::text(), "Load option");
  EXPECT_TRUE(InHintFont(after)) << after->font().toString().toStdString() << " drawn as "
                                 << QFontInfo(after->font()).family().toStdString();
}

TEST_F(HintWindow, HintOnScreenWhileInstallingTakesTheFaceToo) {
  ASSERT_NE(HintOf(button), nullptr);
  TMyHintWindow::Install();
  // Qt hands the next hint to the window that is still fading out, and
  // before the event loop runs it does not pass a new face on to it.
  QWidget* next = HintOf(button);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(InHintFont(next)) << next->font().toString().toStdString();
}

}  // namespace
