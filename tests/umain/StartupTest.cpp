// The window as start-up leaves it: its controls, and FormCreate with the
// settings a previous run stored.
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QMenu>
#include <QRadioButton>
#include <QSlider>

#include "Fixture.h"
#include "UMain/HintWindow.h"
#include "platform/qt/ComboBox.h"
#include "platform/qt/OvalButton.h"
#include "platform/qt/PageControl.h"
#include "platform/qt/Shape.h"
#include "platform/qt/StatusBar.h"
#include "platform/qt/Timer.h"

namespace {

QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

QStringList Split(const char* list) { return QString::fromUtf8(list).split(QLatin1Char(',')); }

}  // namespace

TEST_F(MainWindowTest, ControlsCarryTheirNamesCaptionsAndHints) {
  TfrmMain& w = Create();
  for (const char* name :
       {"Panel1", "OvalButton1", "OvalButton2", "OvalButton3", "OvalButton4", "OvalButton5", "OvalButton6",
        "Label1", "ComboBox1", "CheckBox1", "Label2", "Label3", "ComboBox2", "Label4", "Label5", "ComboBox3",
        "Panel2", "Image1", "Bevel1", "Shape1", "Shape2", "Shape3", "Shape4", "Shape5", "Shape6", "Label6",
        "RadioButton1", "RadioButton2", "PageControl1", "TabSheet1", "TabSheet2", "TabSheet3", "TrackBar1",
        "TrackBar2", "TrackBar3", "Image2", "Image3", "Image4", "StatusBar1", "PopupMenu1"})
    EXPECT_NE(w.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
  for (const char* name : {"Timer1", "Timer2", "Show1", "N1", "Test1", "Runprogram1", "Stopprog1", "N2", "Close1"})
    EXPECT_NE(w.findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;

  EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Tolvane 2.00 (โปรแกรมไล่สัตว์ไม่พึงประสงค์)"));
  const std::pair<TOvalButton*, const char*> hints[] = {
      {w.OvalButton1, "Load option"}, {w.OvalButton2, "Save option"}, {w.OvalButton3, "Test SND"},
      {w.OvalButton4, "Run :P"},      {w.OvalButton5, "Stop :<"},     {w.OvalButton6, "Exit SyS"}};
  for (const auto& [button, hint] : hints) EXPECT_EQ(button->Hint(), QString::fromLatin1(hint));
  EXPECT_EQ(w.OvalButton6->NumGlyphs(), 2);
  const std::pair<QLabel*, const char*> labels[] = {{w.Label1, "Select Animal"}, {w.Label2, "Time change"},
                                                    {w.Label3, "Sec"},           {w.Label4, "Unit Val"},
                                                    {w.Label5, "Beat"},          {w.Label6, "Select OUTPUT"}};
  for (const auto& [label, caption] : labels) {
    EXPECT_EQ(label->text(), QString::fromLatin1(caption));
    EXPECT_TRUE(label->font().bold()) << caption;
  }
  EXPECT_EQ(w.CheckBox1->text(), QStringLiteral("Auto change "));
  EXPECT_EQ(w.RadioButton1->text(), QStringLiteral("PC Speaker"));
  EXPECT_EQ(w.RadioButton2->text(), QStringLiteral("Sound card"));
  EXPECT_EQ(w.StatusBar1->toolTip(),
            QString::fromUtf8("ผู้จัดทำขอเสนอหน้าลอง Click ขวาดูซิ...\nShow author face :P Click right button "));
}

TEST_F(MainWindowTest, ListsAndPagesHoldTheirItemsInOrder) {
  TfrmMain& w = Create();
  EXPECT_EQ(Items(w.ComboBox1), Split("ยุง (Mosquitoes),แมลงสาบ (Cockroach),หนู (Rat)"));
  EXPECT_EQ(Items(w.ComboBox2), Split("1,3,5,10,13,15,20,30,45,50,60,75,80,95,120,150,180,175,185,240,250,275,300"));
  EXPECT_EQ(Items(w.ComboBox3), Split("1,5,10,100,200,300,550,750,950,1000,1500,1700,1950,2000,2500,3000,3500,"
                                      "4000,4500,5000,5500,6000,6500,7000,7500,8000,8500,9500,10000,15000"));
  ASSERT_EQ(w.PageControl1->PageCount(), 3);
  const char* captions[] = {"ยุง (Mosquitoes)", "แมลงสาบ (Cockroach)", "หนู (Rat)    "};
  const TTabSheet* sheets[] = {w.TabSheet1, w.TabSheet2, w.TabSheet3};
  const QSlider* sliders[] = {w.TrackBar1, w.TrackBar2, w.TrackBar3};
  const int ranges[][2] = {{15000, 21000}, {22000, 56000}, {22000, 56000}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(w.PageControl1->Pages(i), sheets[i]);
    EXPECT_EQ(sheets[i]->Caption(), QString::fromUtf8(captions[i]));
    EXPECT_EQ(sliders[i]->parentWidget(), sheets[i]);
    EXPECT_EQ(sliders[i]->minimum(), ranges[i][0]);
    EXPECT_EQ(sliders[i]->maximum(), ranges[i][1]);
    EXPECT_EQ(sliders[i]->value(), ranges[i][0]);
    EXPECT_EQ(sliders[i]->tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(sliders[i]->tickInterval(), 1);
  }
  QStringList menu;
  for (const QAction* action : w.PopupMenu1->actions())
    menu << (action->isSeparator() ? QStringLiteral("-") : action->text());
  EXPECT_EQ(menu, Split("Show screen,-,Test !,Run prog,Stop prog,-,Exit SyS"));
}

TEST_F(MainWindowTest, WindowIsFixedHiddenAndLaidOutByStartUp) {
  TfrmMain& w = Create();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.size(), QSize(353, 307));
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(w.font().pixelSize(), 13);
  EXPECT_EQ(w.palette().color(QPalette::WindowText), QColor(0, 0, 128));
  for (const TComboBox* combo : {w.ComboBox1, w.ComboBox2, w.ComboBox3}) {
    EXPECT_EQ(combo->palette().color(QPalette::Active, QPalette::Base), QColor(128, 0, 128));
    EXPECT_EQ(combo->palette().color(QPalette::Active, QPalette::Text), QColor(255, 255, 0));
  }
  for (const QRadioButton* radio : {w.RadioButton1, w.RadioButton2}) {
    EXPECT_TRUE(radio->font().bold());
    EXPECT_EQ(radio->palette().color(QPalette::Active, QPalette::WindowText), QColor(255, 0, 0));
  }

  // The holders lie right of the client area, all three the size of the first.
  for (const QLabel* holder : {w.Image2, w.Image3, w.Image4}) {
    EXPECT_GE(holder->x(), w.width());
    EXPECT_TRUE(holder->isHidden());
    EXPECT_EQ(holder->size(), w.Image2->size());
  }
  EXPECT_EQ(w.Panel2->y(), w.Bevel1->y());
  EXPECT_EQ(w.Panel2->size(), w.Bevel1->size());
  EXPECT_LT(w.Panel2->x(), w.Bevel1->x());
  EXPECT_EQ(w.OvalButton5->geometry(), w.OvalButton4->geometry());
  EXPECT_TRUE(w.OvalButton5->isHidden());
  EXPECT_FALSE(w.OvalButton4->isHidden());
  EXPECT_FALSE(w.Shape3->BrushColor().isValid());
  EXPECT_FALSE(w.Shape4->BrushColor().isValid());

  EXPECT_TRUE(w.Timer1->Enabled());
  EXPECT_EQ(w.Timer1->Interval(), 1000u);
  EXPECT_TRUE(w.Timer1->Running());
  EXPECT_FALSE(w.Timer2->Enabled());
  EXPECT_EQ(w.Timer2->Interval(), 1000u);
  EXPECT_FALSE(w.StatusBar1->PanelText(0).isEmpty());
  EXPECT_FALSE(w.StatusBar1->PanelText(1).isEmpty());
  EXPECT_FALSE(w.StatusBar1->PanelText(2).isEmpty());
  EXPECT_EQ(QToolTip::font(), TMyHintWindow::HintFont());
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(MainWindowTest, FirstStartWritesTheInitialSettings) {
  TfrmMain& w = Create();
  for (const char* name : {"SEL_ANIMAL", "SEL_CHTIME", "SEL_CHUNIT", "SEL_RUNAUTO", "SEL_OUTPUT"})
    EXPECT_EQ(Stored(name), 0) << name;
  EXPECT_EQ(w.PageControl1->ActivePageIndex(), 0);
  EXPECT_EQ(w.ComboBox1->ItemIndex(), 0);
  EXPECT_EQ(w.ComboBox2->currentText(), QStringLiteral("1"));
  EXPECT_EQ(w.ComboBox3->currentText(), QStringLiteral("1"));
  EXPECT_FALSE(w.CheckBox1->isChecked());
  for (const QWidget* control : {static_cast<QWidget*>(w.Label2), static_cast<QWidget*>(w.Label3),
                                 static_cast<QWidget*>(w.Label4), static_cast<QWidget*>(w.Label5),
                                 static_cast<QWidget*>(w.ComboBox2), static_cast<QWidget*>(w.ComboBox3)})
    EXPECT_FALSE(control->isEnabled());
  EXPECT_EQ(w.SweepStart, 15000);
  ASSERT_FALSE(Picture(w.Image2).empty());
  EXPECT_EQ(Picture(w.Image1), Picture(w.Image2));
  // Stored output 0: "Sound card" is checked through its click handler, which
  // switches the speaker off; the stored value stays 0 until the user saves.
  EXPECT_TRUE(w.RadioButton2->isChecked());
  EXPECT_EQ(w.OutputChoice, 2);
  ASSERT_FALSE(ports.writes.empty());
  EXPECT_EQ(ports.writes.back().port, 0x61);
  EXPECT_FALSE(ports.Sounding());
  EXPECT_EQ(Stored("SEL_OUTPUT"), 0);
}

TEST_F(MainWindowTest, StoredRatShowsItsPageAndPicture) {
  Store(2, 3, 4, 0, 2);
  TfrmMain& w = Create();
  EXPECT_EQ(w.ComboBox1->ItemIndex(), 2);
  EXPECT_EQ(w.ComboBox2->ItemIndex(), 3);
  EXPECT_EQ(w.ComboBox3->ItemIndex(), 4);
  EXPECT_EQ(w.PageControl1->ActivePageIndex(), 2);
  EXPECT_EQ(w.SweepStart, 22000);
  ASSERT_FALSE(Picture(w.Image4).empty());
  EXPECT_EQ(Picture(w.Image1), Picture(w.Image4));
  EXPECT_NE(Picture(w.Image1), Picture(w.Image3));
}

TEST_F(MainWindowTest, StoredSpeakerOutputRunsNoClickHandler) {
  Store(0, 0, 0, 0, 1);
  TfrmMain& w = Create();
  EXPECT_TRUE(w.RadioButton1->isChecked());
  EXPECT_FALSE(w.RadioButton2->isChecked());
  EXPECT_EQ(w.OutputChoice, 1);
  // Neither output was silenced: no stop request, no speaker port touched.
  EXPECT_TRUE(player.requests.empty());
  EXPECT_TRUE(ports.writes.empty());
}

TEST_F(MainWindowTest, StoredAutoChangeEnablesItsControls) {
  Store(0, 0, 0, 5, 0);  // any non-zero value reads as on
  TfrmMain& w = Create();
  EXPECT_TRUE(w.CheckBox1->isChecked());
  EXPECT_TRUE(w.Label2->isEnabled());
  EXPECT_TRUE(w.ComboBox2->isEnabled());
  EXPECT_TRUE(w.ComboBox3->isEnabled());
  EXPECT_TRUE(w.Label5->isEnabled());
}

TEST_F(MainWindowTest, StoredIndexOutsideItsListSelectsNothing) {
  Store(7, -1, 99, 0, 2);
  TfrmMain& w = Create();
  EXPECT_EQ(w.ComboBox1->ItemIndex(), -1);
  EXPECT_EQ(w.ComboBox2->ItemIndex(), -1);
  EXPECT_EQ(w.ComboBox3->ItemIndex(), -1);
  EXPECT_EQ(w.PageControl1->ActivePageIndex(), -1);
  EXPECT_TRUE(Picture(w.Image1).empty());
  EXPECT_EQ(w.SweepStart, 0);
  EXPECT_TRUE(dialogs.shown.empty());
}

// A value that cannot be read ends start-up at the load: the rest keeps its
// design state, the box names the value, and the window exists all the same.
TEST_F(MainWindowTest, EmptySettingsKeyEndsStartUpAtTheLoad) {
  ASSERT_TRUE(registry.CreateKey("Software\\Tolvane2"));
  TfrmMain& w = Create();
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Failed to get data for 'SEL_ANIMAL'.");
  EXPECT_EQ(dialogs.shown[0].caption, "Tolvane 2.00");
  EXPECT_EQ(dialogs.shown[0].type, platform::qt::mtError);
  EXPECT_EQ(dialogs.shown[0].buttons, platform::qt::mbOK);

  EXPECT_EQ(w.ComboBox1->ItemIndex(), 0);
  EXPECT_EQ(w.ComboBox2->ItemIndex(), 0);
  EXPECT_EQ(w.ComboBox3->ItemIndex(), 0);
  EXPECT_EQ(w.PageControl1->ActivePageIndex(), 0);
  EXPECT_TRUE(Picture(w.Image1).empty());
  EXPECT_EQ(w.SweepStart, 0);
  EXPECT_NE(w.OvalButton5->geometry(), w.OvalButton4->geometry());
  EXPECT_TRUE(w.RadioButton1->isChecked());
  EXPECT_EQ(w.OutputChoice, 0);
  EXPECT_EQ(w.Shape3->BrushColor(), QColor(128, 128, 0));
  EXPECT_EQ(w.Shape4->BrushColor(), QColor(0, 128, 128));
  EXPECT_NE(QToolTip::font(), TMyHintWindow::HintFont());
  // The steps before the load are done.
  EXPECT_NE(w.TrayIcon, nullptr);
  EXPECT_FALSE(w.ComboBox2->isEnabled());
  EXPECT_EQ(w.Image3->size(), w.Image2->size());
  EXPECT_EQ(w.Panel2->size(), w.Bevel1->size());
}
