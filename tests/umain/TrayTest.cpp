// The tray icon as the notification area sees it, the tray menu, the
// animation timer (frames, clock, running indicator) and the window's
// visibility.
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <algorithm>

#include "Fixture.h"
#include "platform/qt/ImageList.h"
#include "platform/qt/Shape.h"
#include "platform/qt/StatusBar.h"
#include "platform/qt/Timer.h"

namespace {

const QColor kOlive(128, 128, 0);
const QColor kTeal(0, 128, 128);

std::vector<std::uint8_t> IconBytes(const QIcon& icon) { return Bytes(icon.pixmap(16, 16).toImage()); }

// Lets queued work (the hide after a minimise) run, for at most a second.
template <class Condition>
bool ProcessUntil(Condition condition) {
  QElapsedTimer clock;
  clock.start();
  while (!condition() && clock.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return condition();
}

std::size_t Count(const std::vector<platform::RecordingNotifyArea::Call>& calls, std::uint32_t message) {
  return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(),
                                                [&](const auto& call) { return call.message == message; }));
}

// Every command carries the whole record: icon 1 of the window, callback
// message 0x0800, tip "Tolvane 2.00 :P" padded with zero bytes.
void ExpectRecordOf(const TfrmMain& window, const platform::NotifyIconData& data) {
  EXPECT_EQ(data.cbSize, 88u);
  EXPECT_EQ(data.hWnd, static_cast<const platform::TrayCallbackTarget*>(&window));
  EXPECT_EQ(data.uID, 1u);
  EXPECT_EQ(data.uFlags, 7u);
  EXPECT_EQ(data.uCallbackMessage, 0x0800u);
  EXPECT_EQ(data.Tip(), "Tolvane 2.00 :P");
  EXPECT_TRUE(std::all_of(data.szTip.begin() + 15, data.szTip.end(), [](char c) { return c == '\0'; }));
}

}  // namespace

TEST_F(MainWindowTest, StartUpAddsTheIconWithTheApplicationsIcon) {
  QImage appImage(16, 16, QImage::Format_RGB32);
  appImage.fill(Qt::magenta);
  const QIcon previous = QGuiApplication::windowIcon();
  QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(appImage)));
  TfrmMain& w = Create();
  QGuiApplication::setWindowIcon(previous);

  ASSERT_EQ(tray.calls.size(), 1u);
  EXPECT_EQ(tray.calls[0].message, platform::NIM_ADD);
  ExpectRecordOf(w, tray.calls[0].data);
  EXPECT_EQ(IconBytes(tray.calls[0].data.hIcon), Bytes(appImage));
  EXPECT_NE(tray.Icon(&w), nullptr);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, TicksShowFramesOneToFifteenThenZeroWithAModifyEach) {
  TfrmMain& w = Create();
  ASSERT_EQ(w.ImageList1->Count(), 16);
  const int expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1};
  for (const int frame : expected) {
    const std::size_t before = tray.calls.size();
    w.Timer1->Tick();
    ASSERT_EQ(tray.calls.size(), before + 1);
    const auto& call = tray.calls.back();
    EXPECT_EQ(call.message, platform::NIM_MODIFY);
    ExpectRecordOf(w, call.data);
    EXPECT_EQ(w.TrayFrame, frame);
    EXPECT_EQ(IconBytes(call.data.hIcon), Bytes(w.ImageList1->Image(frame).toImage())) << frame;
  }
  // Consecutive frames differ, so the icon visibly moves at every tick.
  EXPECT_NE(IconBytes(tray.calls[1].data.hIcon), IconBytes(tray.calls[2].data.hIcon));
}

TEST_F(MainWindowTest, TickRefreshesTheClockAndLeavesTheDate) {
  TfrmMain& w = Create();
  const QString date = w.StatusBar1->PanelText(0);
  w.StatusBar1->SetPanelText(1, QStringLiteral("stale"));
  w.Timer1->Tick();
  EXPECT_NE(w.StatusBar1->PanelText(1), QStringLiteral("stale"));
  EXPECT_FALSE(w.StatusBar1->PanelText(1).isEmpty());
  EXPECT_EQ(w.StatusBar1->PanelText(0), date);
}

TEST_F(MainWindowTest, IndicatorBlinksOnlyWhileARunIsOn) {
  TfrmMain& w = Create();
  const auto transparent = [&] { return !w.Shape3->BrushColor().isValid() && !w.Shape4->BrushColor().isValid(); };
  w.Timer1->Tick();
  w.Timer1->Tick();
  EXPECT_TRUE(transparent()) << "idle ticks leave the indicator alone";

  w.OvalButton4Click();
  for (int tick = 0; tick < 4; ++tick) {
    w.Timer1->Tick();
    EXPECT_EQ(w.Shape3->BrushColor(), w.BlinkPhase ? kOlive : kTeal) << tick;
    EXPECT_EQ(w.Shape4->BrushColor(), w.BlinkPhase ? kTeal : kOlive) << tick;
  }
  const QColor shown = w.Shape3->BrushColor();
  w.Timer1->Tick();
  EXPECT_NE(w.Shape3->BrushColor(), shown) << "the colours swap every tick";

  w.OvalButton5Click();
  EXPECT_TRUE(transparent());
  w.Timer1->Tick();
  w.Timer1->Tick();
  EXPECT_TRUE(transparent()) << "after a stop the ticks no longer colour it";
}

TEST_F(MainWindowTest, RightClickOpensTheMenuWhereTheCursorCrossedTheIcon) {
  TfrmMain& w = Create();
  tray.cursor = {120, 90};
  ASSERT_TRUE(tray.Activate(&w, QSystemTrayIcon::Context));
  EXPECT_EQ(w.TrayCursorPos, QPoint(120, 90));
  EXPECT_TRUE(w.PopupMenu1->isVisible());
  EXPECT_EQ(w.PopupMenu1->pos(), QPoint(120, 90));
  EXPECT_FALSE(w.isVisible()) << "the window is not brought forward";
  w.PopupMenu1->hide();

  // The menu goes to the position of the last move, not to where the cursor
  // is when the button comes up.
  tray.cursor = {200, 150};
  ASSERT_TRUE(tray.Send(&w, platform::WM_MOUSEMOVE));
  tray.cursor = {10, 10};
  ASSERT_TRUE(tray.Send(&w, platform::WM_RBUTTONUP));
  EXPECT_TRUE(w.PopupMenu1->isVisible());
  EXPECT_EQ(w.PopupMenu1->pos(), QPoint(200, 150));
  w.PopupMenu1->hide();
}

TEST_F(MainWindowTest, OtherMessagesAndCallbacksDoNothing) {
  TfrmMain& w = Create();
  tray.cursor = {50, 60};
  w.TrayMessage(0x0801, platform::WM_MOUSEMOVE);
  w.TrayMessage(0x0800, 0x0201);  // left button down
  w.TrayMessage(0x0800, 0x0202);
  EXPECT_EQ(w.TrayCursorPos, QPoint());
  EXPECT_FALSE(w.PopupMenu1->isVisible());
  EXPECT_FALSE(w.isVisible());
  // A single click on an XEmbed tray is no double click.
  tray.Activate(&w, QSystemTrayIcon::Trigger);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindowTest, DoubleClickShowsTheWindowAndMinimisingHidesIt) {
  TfrmMain& w = Create();
  ASSERT_TRUE(tray.Activate(&w, QSystemTrayIcon::DoubleClick));
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);

  w.setWindowState(Qt::WindowMinimized);
  EXPECT_TRUE(ProcessUntil([&] { return !w.isVisible(); })) << "minimised, the window leaves the screen";
  EXPECT_NE(tray.Icon(&w), nullptr) << "only the tray icon remains";

  // Shown again restored, not iconified; again when already shown.
  ASSERT_TRUE(tray.Activate(&w, QSystemTrayIcon::DoubleClick));
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.windowState() & Qt::WindowMinimized);
  w.Show1->trigger();
  EXPECT_TRUE(w.isVisible());
}

TEST_F(MainWindowTest, RestoredBeforeTheQueuedHideStaysShown) {
  TfrmMain& w = Create();
  w.Show1Click();
  w.setWindowState(Qt::WindowMinimized);
  w.Show1Click();
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.isVisible());
}

TEST_F(MainWindowTest, TrayMenuHoldsItsItemsInOrderWithTheirImages) {
  TfrmMain& w = Create();
  struct Item {
    const char* name;
    const char* caption;  // empty for a separator
    int image;
  };
  const Item expected[] = {{"Show1", "Show screen", 0}, {"N1", "", -1},        {"Test1", "Test !", 3},
                           {"Runprogram1", "Run prog", 4}, {"Stopprog1", "Stop prog", 5}, {"N2", "", -1},
                           {"Close1", "Exit SyS", 6}};
  const QList<QAction*> actions = w.PopupMenu1->actions();
  ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(expected)));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const QAction* action = actions[static_cast<qsizetype>(i)];
    EXPECT_EQ(action->objectName(), QString::fromLatin1(expected[i].name));
    EXPECT_EQ(action->isSeparator(), expected[i].image < 0) << expected[i].name;
    if (expected[i].image < 0) continue;
    EXPECT_EQ(action->text(), QString::fromLatin1(expected[i].caption));
    EXPECT_EQ(IconBytes(action->icon()), Bytes(w.ImageList2->Image(expected[i].image).toImage()))
        << expected[i].name;
  }
}

TEST_F(MainWindowTest, MenuItemsActWithoutShowingTheWindow) {
  TfrmMain& w = Create();
  w.Runprogram1->trigger();
  EXPECT_TRUE(w.Timer2->Enabled());
  w.Stopprog1->trigger();
  EXPECT_FALSE(w.Timer2->Enabled());
  EXPECT_FALSE(w.isVisible());
  w.Show1->trigger();
  EXPECT_TRUE(w.isVisible());
}

TEST_F(MainWindowTest, ExitRemovesTheIconExactlyOnce) {
  struct Way {
    const char* name;
    void (*close)(TfrmMain&);
  };
  const Way ways[] = {
      {"Exit SyS item", [](TfrmMain& w) { w.Close1->trigger(); }},
      {"Exit SyS button", [](TfrmMain& w) { w.OvalButton6Click(); }},
      {"close box", [](TfrmMain& w) { w.close(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    tray.calls.clear();
    TfrmMain& w = Create();
    w.Show1Click();
    way.close(w);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(tray.Icon(&w), nullptr);
    EXPECT_EQ(w.TrayIcon, nullptr);
    // The entry's own removal after the event loop finds no icon.
    w.RemoveTrayIcon();
    ASSERT_EQ(Count(tray.calls, platform::NIM_DELETE), 1u);
    const auto& removal = *std::find_if(tray.calls.begin(), tray.calls.end(),
                                        [](const auto& call) { return call.message == platform::NIM_DELETE; });
    ExpectRecordOf(w, removal.data);
    // A tick after the removal does not bring the icon back.
    w.Timer1->Tick();
    EXPECT_EQ(tray.calls.back().message, platform::NIM_DELETE);
    window.reset();
  }
}

TEST_F(MainWindowTest, DestroyedWindowLeavesNoIconBehind) {
  TfrmMain& w = Create();
  const platform::TrayCallbackTarget* target = &w;
  window.reset();
  EXPECT_EQ(tray.Icon(target), nullptr);
}
