// The pest list, the page, the picture and the sweep start kept in step, and
// which changes run handlers: the user's, never code's (except a check box or
// radio button whose state code actually changes).
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include "Fixture.h"
#include "platform/qt/ComboBox.h"
#include "platform/qt/PageControl.h"

namespace {

// The user picks item index from the drop-down list.
void Pick(TComboBox* combo, int index) {
  combo->setCurrentIndex(index);
  emit combo->activated(index);
}

// The user types text at the end of the edit field.
void Type(TComboBox* combo, const QString& text) {
  combo->lineEdit()->end(false);
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(combo->lineEdit(), &press);
  }
}

}  // namespace

TEST_F(MainWindowTest, PickingAPestOrATabKeepsListPagePictureAndSweepStartInStep) {
  TfrmMain& w = Create();
  Pick(w.ComboBox1, 1);
  EXPECT_EQ(w.PageControl1->ActivePageIndex(), 1);
  EXPECT_EQ(w.SweepStart, 22000);
  EXPECT_EQ(Picture(w.Image1), Picture(w.Image3));

  w.PageControl1->Tab(0)->click();
  EXPECT_EQ(w.PageControl1->ActivePageIndex(), 0);
  EXPECT_EQ(w.ComboBox1->ItemIndex(), 0);
  EXPECT_EQ(w.SweepStart, 15000);
  EXPECT_EQ(Picture(w.Image1), Picture(w.Image2));

  w.PageControl1->Tab(2)->click();
  EXPECT_EQ(w.ComboBox1->currentText(), QString::fromUtf8("หนู (Rat)"));
  EXPECT_EQ(Picture(w.Image1), Picture(w.Image4));
  // A click on the tab that is down changes nothing and keeps it down.
  w.PageControl1->Tab(2)->click();
  EXPECT_EQ(w.PageControl1->ActivePageIndex(), 2);
  EXPECT_TRUE(w.PageControl1->Tab(2)->isChecked());
}

TEST_F(MainWindowTest, TypedTextThatIsNoPestSelectsNoPage) {
  TfrmMain& w = Create();
  Pick(w.ComboBox1, 1);
  Type(w.ComboBox1, QStringLiteral("x"));
  EXPECT_EQ(w.ComboBox1->ItemIndex(), -1);
  EXPECT_EQ(w.ComboBox1->currentText(), QString::fromUtf8("แมลงสาบ (Cockroach)x"));
  EXPECT_EQ(w.PageControl1->ActivePageIndex(), -1);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(w.PageControl1->Tab(i)->isChecked());
  // Picture and sweep start stay those of the last pest.
  EXPECT_EQ(w.SweepStart, 22000);
  EXPECT_EQ(Picture(w.Image1), Picture(w.Image3));
}

TEST_F(MainWindowTest, SettingIndexOrPageFromCodeRunsNoHandler) {
  TfrmMain& w = Create();
  w.ComboBox1->SetItemIndex(2);
  EXPECT_EQ(w.PageControl1->ActivePageIndex(), 0);
  w.PageControl1->SetActivePageIndex(1);
  EXPECT_EQ(w.ComboBox1->ItemIndex(), 2);
  EXPECT_EQ(w.SweepStart, 15000);
  EXPECT_EQ(Picture(w.Image1), Picture(w.Image2));
}

TEST_F(MainWindowTest, CheckBoxSetFromCodeRunsItsHandlerOnlyWhenItsStateChanges) {
  TfrmMain& w = Create();
  w.CheckBox1->setChecked(true);
  EXPECT_TRUE(w.ComboBox2->isEnabled());
  w.ComboBox2->setEnabled(false);
  w.CheckBox1->setChecked(true);
  EXPECT_FALSE(w.ComboBox2->isEnabled());
  w.CheckBox1->click();  // the user unticks it
  EXPECT_FALSE(w.Label4->isEnabled());
}

TEST_F(MainWindowTest, RadioButtonRunsItsHandlerWhenItBecomesChecked) {
  Store(0, 0, 0, 0, 1);
  TfrmMain& w = Create();
  w.OutputChoice = 7;
  w.RadioButton1->setChecked(true);  // already checked
  w.RadioButton1->click();
  EXPECT_EQ(w.OutputChoice, 7);
  w.RadioButton2->setChecked(true);
  EXPECT_EQ(w.OutputChoice, 2);
  EXPECT_FALSE(w.RadioButton1->isChecked());
  w.RadioButton1->click();
  EXPECT_EQ(w.OutputChoice, 1);
  ASSERT_FALSE(player.requests.empty());
  EXPECT_TRUE(player.requests.back().IsStop());
}

// ShowOutputChoice at start-up with output 0 while "PC Speaker" is checked:
// covered by FirstStartWritesTheInitialSettings. With 1, nothing runs.
TEST_F(MainWindowTest, ShowOutputChoiceChecksTheButtonOfTheChoice) {
  Store(0, 0, 0, 0, 1);
  TfrmMain& w = Create();
  const struct {
    std::int32_t choice;
    bool speaker;
    std::int32_t after;
  } cases[] = {{2, false, 2}, {1, true, 1}, {0, false, 2}, {1, true, 1}, {5, false, 2}};
  for (const auto& c : cases) {
    w.OutputChoice = c.choice;
    w.ShowOutputChoice();
    EXPECT_EQ(w.RadioButton1->isChecked(), c.speaker) << c.choice;
    EXPECT_EQ(w.OutputChoice, c.after) << c.choice;
  }
}
