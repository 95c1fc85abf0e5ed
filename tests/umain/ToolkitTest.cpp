// The toolkit pieces the window is built from: the standard error box, the
// timer's ticking rules, the list's and the page control's selection, and JPEG
// decoding.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>

#include "platform/qt/Application.h"
#include "platform/qt/ComboBox.h"
#include "platform/qt/Jpeg.h"
#include "platform/qt/PageControl.h"
#include "platform/qt/RecordingDialogs.h"
#include "platform/qt/Timer.h"

using namespace platform::qt;

TEST(StandardErrorBox, AddsAFullStopUnlessThereIsOne) {
  ScopedRecordingDialogs dialogs;
  SetApplicationTitle("Tolvane 2.00");
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {{"Failed to get data for 'SEL_ANIMAL'", "Failed to get data for 'SEL_ANIMAL'."},
               {"Already ends.", "Already ends."},
               {"Why?", "Why?."},
               {"", "."}};
  for (const auto& c : cases) {
    Dispatch([&] { throw std::runtime_error(c.message); });
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().text, c.shown);
    EXPECT_EQ(dialogs.shown.back().caption, "Tolvane 2.00");
    EXPECT_EQ(dialogs.shown.back().type, mtError);
    EXPECT_EQ(dialogs.shown.back().buttons, mbOK);
  }
  EXPECT_EQ(dialogs.shown.size(), std::size(cases));
}

// The real boxes: lines joined by a lone "\r" show as two lines, and the
// answer is the button pressed.
TEST(QtDialogs, ShowBothLinesAndAnswerWithThePressedButton) {
  QtDialogs dialogs;
  const struct {
    DialogRequest request;
    const char* shown;
    QMessageBox::StandardButton press;
    QMessageBox::Icon icon;
    TModalResult answer;
  } cases[] = {
      {{"Confirm", "ต้องการ Load ค่า ?\rLoad program config", mtConfirmation, mbYes | mbNo},
       "ต้องการ Load ค่า ?\nLoad program config", QMessageBox::No, QMessageBox::Question, mrNo},
      {{"Confirm", "a\rb", mtConfirmation, mbYes | mbNo}, "a\nb", QMessageBox::Yes, QMessageBox::Question, mrYes},
      {{"Warning", "w", mtWarning, mbOK}, "w", QMessageBox::Ok, QMessageBox::Warning, mrOk},
      {{"Tolvane 2.00", "x\r\ny.", mtError, mbOK}, "x\ny.", QMessageBox::Ok, QMessageBox::Critical, mrOk},
  };
  for (const auto& c : cases) {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      text = box->text();
      title = box->windowTitle();
      icon = box->icon();
      buttons = static_cast<int>(box->buttons().size());
      box->button(c.press)->click();
    });
    EXPECT_EQ(dialogs.Show(c.request), c.answer);
    EXPECT_EQ(text, QString::fromUtf8(c.shown));
    EXPECT_EQ(title, QString::fromStdString(c.request.caption));
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(buttons, c.request.buttons == mbOK ? 1 : 2);
  }
}

TEST(Timer, TicksOnlyWhenEnabledWithAnIntervalInRange) {
  TTimer timer;
  EXPECT_TRUE(timer.Running());
  const struct {
    bool enabled;
    std::uint32_t interval;
    bool running;
  } cases[] = {{true, 1000, true},  {false, 1000, false}, {true, 0, false},          {true, 1, true},
               {true, 2147483647u, true}, {true, 2147483648u, false}, {false, 0, false}};
  for (const auto& c : cases) {
    timer.SetEnabled(c.enabled);
    timer.SetInterval(c.interval);
    EXPECT_EQ(timer.Running(), c.running) << c.enabled << " " << c.interval;
  }
  int ticks = 0;
  QObject::connect(&timer, &TTimer::Timer, [&] { ++ticks; });
  timer.Tick();
  EXPECT_EQ(ticks, 1);
}

TEST(ComboBox, TypingSelectsTheMatchingItemOrNone) {
  TComboBox combo;
  combo.addItems({QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100")});
  int changes = 0;
  QObject::connect(&combo, &TComboBox::Change, [&] { ++changes; });
  combo.SetItemIndex(0);
  combo.SetItemIndex(5);
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(combo.Text(), "");
  EXPECT_EQ(changes, 0);

  const struct {
    const char* key;
    int index;
    const char* text;
  } typed[] = {{"1", 0, "1"}, {"0", 1, "10"}, {"5", -1, "105"}, {"x", -1, "105x"}};
  for (const auto& t : typed) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(t.key));
    QApplication::sendEvent(combo.lineEdit(), &press);
    EXPECT_EQ(combo.ItemIndex(), t.index) << t.text;
    EXPECT_EQ(combo.Text(), t.text);
  }
  EXPECT_EQ(changes, 4);
  emit combo.activated(2);
  EXPECT_EQ(changes, 5);
}

TEST(PageControl, CodeSelectsWithoutChangeAndMayLeaveNoPage) {
  TPageControl pages;
  for (const char* caption : {"A", "B", "C"}) pages.AddPage(QString::fromLatin1(caption));
  int changes = 0;
  QObject::connect(&pages, &TPageControl::Change, [&] {
    ++changes;
    EXPECT_EQ(pages.ActivePageIndex(), 1);  // the page has changed when Change comes
  });
  EXPECT_EQ(pages.ActivePageIndex(), 0);
  for (const int index : {2, -1, 3, 0}) {
    pages.SetActivePageIndex(index);
    EXPECT_EQ(pages.ActivePageIndex(), index >= 0 && index < 3 ? index : -1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pages.Tab(i)->isChecked(), i == pages.ActivePageIndex());
  }
  EXPECT_EQ(changes, 0);
  pages.Tab(1)->click();
  EXPECT_EQ(changes, 1);
  pages.Tab(1)->click();
  EXPECT_EQ(changes, 1);
}

TEST(Jpeg, DecodesThePicturesAndRefusesDamagedData) {
  const QString path = QStringLiteral(TOLVANE_SOURCE_DIR "/app/art/rat.jpg");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
  const QImage image = DecodeJpeg({data, static_cast<std::size_t>(bytes.size())});
  ASSERT_FALSE(image.isNull());
  EXPECT_GT(image.width(), 0);
  EXPECT_EQ(LoadJpeg(path), image);

  EXPECT_TRUE(DecodeJpeg({}).isNull());
  EXPECT_TRUE(DecodeJpeg({data, 200}).isNull());  // cut off inside the headers or the first scan
  const std::uint8_t noise[] = {0xFF, 0xD8, 0xFF, 0x00, 0x13, 0x37, 0x00, 0x00};
  EXPECT_TRUE(DecodeJpeg(noise).isNull());
  EXPECT_TRUE(LoadJpeg(QStringLiteral(":/art/missing.jpg")).isNull());
}
