// The notify-icon layer: the record, the add/modify/delete rules (the same for
// the desktop's area and the test double), activations turned into callback
// messages, and a window or icon going away in the middle of a callback.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QPixmap>
#include <QPointer>

#include "platform/tray/NotifyIcon.h"
#include "platform/tray/QtNotifyArea.h"
#include "platform/tray/RecordingNotifyArea.h"
#include "platform/tray/TrayActivation.h"

namespace platform {
namespace {

constexpr std::uint32_t kCallback = 0x0800;

QIcon Filled(Qt::GlobalColor colour) {
  QPixmap pixmap(16, 16);
  pixmap.fill(colour);
  return QIcon(pixmap);
}

// The record the main window fills for every call.
NotifyIconData Record(TrayCallbackTarget* window, const QIcon& icon = Filled(Qt::red),
                      std::uint32_t id = 1) {
  NotifyIconData data;
  data.hWnd = window;
  data.uID = id;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kCallback;
  data.hIcon = icon;
  data.SetTip("Tolvane 2.00 :P");
  return data;
}

struct Message {
  std::uint32_t message;
  std::uint32_t lParam;
  bool operator==(const Message&) const = default;
};

class RecordingWindow : public TrayCallbackTarget {
 public:
  void TrayMessage(std::uint32_t message, std::uint32_t lParam) override {
    received.push_back({message, lParam});
    if (onMessage) onMessage(lParam);
  }
  std::vector<Message> received;
  std::function<void(std::uint32_t)> onMessage;
};

TEST(NotifyIconData, DefaultsAndTip) {
  NotifyIconData data;
  EXPECT_EQ(data.cbSize, 88u);
  data.szTip.fill('x');
  data.SetTip("Tolvane 2.00 :P");
  EXPECT_EQ(data.Tip(), "Tolvane 2.00 :P");
  for (std::size_t i = 15; i < kTipSize; ++i) EXPECT_EQ(data.szTip[i], '\0') << i;
}

TEST(NotifyIconData, TipIsCutAndReadWithinItsBytes) {
  NotifyIconData data;
  data.SetTip(std::string(100, 'a'));
  EXPECT_EQ(data.Tip(), std::string(kTipSize - 1, 'a'));
  EXPECT_EQ(data.szTip.back(), '\0');
  // A record filled by other means may lack the zero byte.
  data.szTip.fill('b');
  EXPECT_EQ(data.Tip(), std::string(kTipSize, 'b'));
}

struct ActivationCase {
  QSystemTrayIcon::ActivationReason reason;
  bool statusNotifierHost;
  std::vector<std::uint32_t> expected;
};

const ActivationCase kActivations[] = {
    {QSystemTrayIcon::Context, false, {WM_MOUSEMOVE, WM_RBUTTONUP}},
    {QSystemTrayIcon::Context, true, {WM_MOUSEMOVE, WM_RBUTTONUP}},
    {QSystemTrayIcon::DoubleClick, false, {WM_LBUTTONDBLCLK}},
    {QSystemTrayIcon::DoubleClick, true, {WM_LBUTTONDBLCLK}},
    // An XEmbed host reports the first click of every double click as Trigger.
    {QSystemTrayIcon::Trigger, false, {}},
    {QSystemTrayIcon::Trigger, true, {WM_LBUTTONDBLCLK}},
    {QSystemTrayIcon::MiddleClick, false, {}},
    {QSystemTrayIcon::MiddleClick, true, {}},
    {QSystemTrayIcon::Unknown, true, {}},
};

TEST(TrayMouseMessages, ByReasonAndHost) {
  for (const ActivationCase& c : kActivations)
    EXPECT_EQ(TrayMouseMessages(c.reason, c.statusNotifierHost), c.expected)
        << "reason " << c.reason << " sni " << c.statusNotifierHost;
}

// The command rules hold for the desktop's area and for the double alike.
enum class AreaKind { Desktop, Recording };

class AnyArea : public testing::TestWithParam<AreaKind> {
 protected:
  void SetUp() override {
    if (GetParam() == AreaKind::Desktop)
      area_ = std::make_unique<QtNotifyArea>(false);
    else
      area_ = std::make_unique<RecordingNotifyArea>();
  }
  NotifyArea& area() { return *area_; }

 private:
  std::unique_ptr<NotifyArea> area_;
};

TEST_P(AnyArea, CommandResults) {
  RecordingWindow window, other;
  struct Step {
    std::uint32_t message;
    TrayCallbackTarget* window;
    std::uint32_t id;
    bool expected;
  };
  const Step steps[] = {
      {NIM_MODIFY, &window, 1, false},  // nothing to modify yet
      {NIM_DELETE, &window, 1, false},
      {NIM_ADD, &window, 1, true},
      {NIM_ADD, &window, 1, false},  // already there
      {NIM_ADD, &window, 2, true},   // another identifier of the same window
      {NIM_ADD, &other, 1, true},    // the same identifier of another window
      {NIM_MODIFY, &window, 1, true},
      {3, &window, 1, false},  // no such command
      {NIM_ADD, nullptr, 1, false},
      {NIM_DELETE, &window, 1, true},
      {NIM_DELETE, &window, 1, false},
      {NIM_MODIFY, &window, 1, false},
      {NIM_ADD, &window, 1, true},  // can come back after a delete
  };
  int i = 0;
  for (const Step& s : steps)
    EXPECT_EQ(area().Notify(s.message, Record(s.window, Filled(Qt::red), s.id)), s.expected)
        << "step " << i++;
}

INSTANTIATE_TEST_SUITE_P(Tray, AnyArea, testing::Values(AreaKind::Desktop, AreaKind::Recording),
                         [](const auto& info) {
                           return info.param == AreaKind::Desktop ? "Desktop" : "Recording";
                         });

// The desktop's area and its Qt icons.
class DesktopArea : public testing::Test {
 protected:
  QtNotifyArea area{false};
  RecordingWindow window;
};

TEST_F(DesktopArea, IconCarriesImageAndTipAndModifyChangesOnlyFlaggedFields) {
  const QIcon first = Filled(Qt::red), second = Filled(Qt::blue);
  ASSERT_TRUE(area.Notify(NIM_ADD, Record(&window, first)));
  QSystemTrayIcon* icon = area.Icon(&window, 1);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->toolTip(), "Tolvane 2.00 :P");
  EXPECT_EQ(icon->icon().cacheKey(), first.cacheKey());

  NotifyIconData change = Record(&window, second);
  change.uFlags = NIF_ICON;  // a new frame only
  change.SetTip("not to be used");
  change.uCallbackMessage = 0x1234;
  ASSERT_TRUE(area.Notify(NIM_MODIFY, change));
  EXPECT_EQ(icon->icon().cacheKey(), second.cacheKey());
  EXPECT_EQ(icon->toolTip(), "Tolvane 2.00 :P");
  emit icon->activated(QSystemTrayIcon::DoubleClick);
  EXPECT_EQ(window.received, (std::vector<Message>{{kCallback, WM_LBUTTONDBLCLK}}));
}

TEST_F(DesktopArea, ShownWithoutTrayAndSaysSoOnce) {
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());  // offscreen has none
  RecordingWindow second;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(area.Notify(NIM_ADD, Record(&window)));
  ASSERT_TRUE(area.Notify(NIM_ADD, Record(&second)));
  ASSERT_TRUE(area.Notify(NIM_DELETE, Record(&window)));
  ASSERT_TRUE(area.Notify(NIM_ADD, Record(&window)));
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string note = "no system tray is available";
  const auto at = said.find(note);
  EXPECT_NE(at, std::string::npos) << said;
  EXPECT_EQ(said.find(note, at + 1), std::string::npos) << said;
  // Shown all the same, so that a tray host that starts later embeds it.
  EXPECT_TRUE(area.Icon(&window, 1)->isVisible());
  EXPECT_TRUE(area.Icon(&second, 1)->isVisible());
}

TEST_F(DesktopArea, ActivationsArriveAsCallbackMessages) {
  for (const ActivationCase& c : kActivations) {
    QtNotifyArea host(c.statusNotifierHost);
    RecordingWindow target;
    ASSERT_TRUE(host.Notify(NIM_ADD, Record(&target)));
    emit host.Icon(&target, 1)->activated(c.reason);
    std::vector<Message> expected;
    for (std::uint32_t mouse : c.expected) expected.push_back({kCallback, mouse});
    EXPECT_EQ(target.received, expected) << "reason " << c.reason << " sni " << c.statusNotifierHost;
  }
}

TEST_F(DesktopArea, NoCallbackWithoutMessageFlag) {
  NotifyIconData data = Record(&window);
  data.uFlags = NIF_ICON | NIF_TIP;
  ASSERT_TRUE(area.Notify(NIM_ADD, data));
  emit area.Icon(&window, 1)->activated(QSystemTrayIcon::Context);
  EXPECT_TRUE(window.received.empty());
}

TEST_F(DesktopArea, IconDeletedDuringItsOwnCallback) {
  // "Exit SyS" from the tray menu deletes the icon from inside the handler of
  // the click that opened the menu.
  ASSERT_TRUE(area.Notify(NIM_ADD, Record(&window)));
  QPointer<QSystemTrayIcon> icon = area.Icon(&window, 1);
  window.onMessage = [&](std::uint32_t) { EXPECT_TRUE(area.Notify(NIM_DELETE, Record(&window))); };
  emit icon->activated(QSystemTrayIcon::Context);
  EXPECT_EQ(window.received, (std::vector<Message>{{kCallback, WM_MOUSEMOVE}}));
  EXPECT_EQ(area.Icon(&window, 1), nullptr);
  ASSERT_FALSE(icon.isNull());
  EXPECT_FALSE(icon->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(icon.isNull());
}

// A window that closes for good while it handles a tray message.
class ClosingWindow : public TrayCallbackTarget {
 public:
  ClosingWindow(std::unique_ptr<ClosingWindow>& self, int& calls) : self_(self), calls_(calls) {}
  void TrayMessage(std::uint32_t, std::uint32_t) override {
    ++calls_;
    self_.reset();  // the last thing this object does
  }

 private:
  std::unique_ptr<ClosingWindow>& self_;
  int& calls_;
};

TEST_F(DesktopArea, WindowDestroyedDuringCallbackTakesItsIconsAlong) {
  int calls = 0;
  std::unique_ptr<ClosingWindow> closing;
  closing = std::make_unique<ClosingWindow>(closing, calls);
  ASSERT_TRUE(area.Notify(NIM_ADD, Record(closing.get())));
  ASSERT_TRUE(area.Notify(NIM_ADD, Record(closing.get(), Filled(Qt::red), 7)));
  ASSERT_TRUE(area.Notify(NIM_ADD, Record(&window)));
  QPointer<QSystemTrayIcon> clicked = area.Icon(closing.get(), 1);
  QPointer<QSystemTrayIcon> other = area.Icon(closing.get(), 7);
  // The move is delivered, the release must not reach the destroyed window.
  emit clicked->activated(QSystemTrayIcon::Context);
  EXPECT_EQ(closing, nullptr);
  EXPECT_EQ(calls, 1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(clicked.isNull());
  EXPECT_TRUE(other.isNull());
  EXPECT_NE(area.Icon(&window, 1), nullptr);
}

// The process-wide entry points.
TEST(ShellNotifyIcon, GoesToTheInstalledAreaThenBackToTheDesktop) {
  RecordingWindow window;
  {
    ScopedRecordingNotifyArea recording;
    recording.cursor = QPoint(412, 733);
    ASSERT_TRUE(ShellNotifyIcon(NIM_ADD, Record(&window)));
    ASSERT_TRUE(ShellNotifyIcon(NIM_MODIFY, Record(&window, Filled(Qt::green))));
    EXPECT_EQ(CursorPos(), QPoint(412, 733));
    ASSERT_EQ(recording.calls.size(), 2u);
    EXPECT_EQ(recording.calls[0].message, NIM_ADD);
    EXPECT_EQ(recording.calls[1].message, NIM_MODIFY);
    const NotifyIconData& added = recording.calls[0].data;
    EXPECT_EQ(added.cbSize, 88u);
    EXPECT_EQ(added.hWnd, &window);
    EXPECT_EQ(added.uID, 1u);
    EXPECT_EQ(added.uFlags, 7u);
    EXPECT_EQ(added.uCallbackMessage, 0x0800u);
    EXPECT_EQ(added.Tip(), "Tolvane 2.00 :P");
  }
  auto* desktop = dynamic_cast<QtNotifyArea*>(ActiveNotifyArea());
  ASSERT_NE(desktop, nullptr);
  ASSERT_TRUE(ShellNotifyIcon(NIM_ADD, Record(&window)));
  EXPECT_NE(desktop->Icon(&window, 1), nullptr);
  EXPECT_TRUE(ShellNotifyIcon(NIM_DELETE, Record(&window)));
}

TEST(ShellNotifyIcon, DestroyedWindowLeavesNoIconInTheDesktopArea) {
  auto window = std::make_unique<RecordingWindow>();
  ASSERT_TRUE(ShellNotifyIcon(NIM_ADD, Record(window.get())));
  auto* desktop = dynamic_cast<QtNotifyArea*>(ActiveNotifyArea());
  ASSERT_NE(desktop, nullptr);
  QPointer<QSystemTrayIcon> icon = desktop->Icon(window.get(), 1);
  ASSERT_FALSE(icon.isNull());
  window.reset();
  ASSERT_FALSE(icon.isNull());
  EXPECT_FALSE(icon->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(icon.isNull());
}

TEST(RecordingNotifyArea, PlaysTheHostForTheWindow) {
  ScopedRecordingNotifyArea area;
  RecordingWindow window;
  EXPECT_FALSE(area.Activate(&window, QSystemTrayIcon::Context));  // no icon yet
  ASSERT_TRUE(ShellNotifyIcon(NIM_ADD, Record(&window)));
  EXPECT_TRUE(area.Activate(&window, QSystemTrayIcon::Context));
  EXPECT_FALSE(area.Activate(&window, QSystemTrayIcon::Trigger));
  EXPECT_TRUE(area.Activate(&window, QSystemTrayIcon::Trigger, true));
  EXPECT_TRUE(area.Send(&window, 0x0202));
  EXPECT_EQ(window.received, (std::vector<Message>{{kCallback, WM_MOUSEMOVE},
                                                   {kCallback, WM_RBUTTONUP},
                                                   {kCallback, WM_LBUTTONDBLCLK},
                                                   {kCallback, 0x0202}}));
  ASSERT_TRUE(ShellNotifyIcon(NIM_DELETE, Record(&window)));
  EXPECT_FALSE(area.Send(&window, WM_LBUTTONDBLCLK));
  EXPECT_EQ(area.Icon(&window), nullptr);
}

}  // namespace
}  // namespace platform
