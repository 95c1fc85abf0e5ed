// The notification-area icon: a record like the shell's notify-icon structure
// and one call that adds, modifies or deletes the icon it describes. Mouse
// activity on an icon comes back to its window as the record's callback
// message with a mouse message code, the way the shell reports it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <QIcon>
#include <QPoint>

namespace platform {

// Commands of ShellNotifyIcon.
constexpr std::uint32_t NIM_ADD = 0;
constexpr std::uint32_t NIM_MODIFY = 1;
constexpr std::uint32_t NIM_DELETE = 2;

// Which fields of the record a command carries.
constexpr std::uint32_t NIF_MESSAGE = 1;
constexpr std::uint32_t NIF_ICON = 2;
constexpr std::uint32_t NIF_TIP = 4;

// Mouse message codes delivered in lParam of the callback message.
constexpr std::uint32_t WM_MOUSEMOVE = 0x0200;
constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr std::uint32_t WM_RBUTTONUP = 0x0205;

// The window side of an icon: the receiver of its callback message. An icon
// whose window is destroyed is removed with it, so no callback can reach a
// window that is gone.
class TrayCallbackTarget {
 public:
  virtual ~TrayCallbackTarget();
  virtual void TrayMessage(std::uint32_t message, std::uint32_t lParam) = 0;

 protected:
  TrayCallbackTarget() = default;
  TrayCallbackTarget(const TrayCallbackTarget&) = delete;
  TrayCallbackTarget& operator=(const TrayCallbackTarget&) = delete;
};

constexpr std::size_t kTipSize = 64;

// The notify-icon record in its 88-byte form; the window handle is the
// receiver of the callback message, the icon handle the icon itself.
struct NotifyIconData {
  std::uint32_t cbSize = 88;
  TrayCallbackTarget* hWnd = nullptr;
  std::uint32_t uID = 0;
  std::uint32_t uFlags = 0;
  std::uint32_t uCallbackMessage = 0;
  QIcon hIcon{};
  std::array<char, kTipSize> szTip{};

  // Copies text into szTip, cut to leave room for the terminating zero, and
  // fills the rest with zero bytes.
  void SetTip(std::string_view text);
  // szTip up to its first zero byte, never past its end.
  std::string Tip() const;
};

// Copies the fields that change.uFlags marks valid into icon, whose uFlags
// then say which fields it has ever been given: the state of an icon after a
// modify command.
void ApplyNotifyFields(NotifyIconData& icon, const NotifyIconData& change);

// Carries out one command for the icon (hWnd, uID); false when it could not
// be done: adding an icon that exists, modifying or deleting one that does
// not, an unknown command, no window, or no application object.
bool ShellNotifyIcon(std::uint32_t message, const NotifyIconData& data);

// Where the mouse cursor is, in screen coordinates; what a window reads when
// its icon reports WM_MOUSEMOVE.
QPoint CursorPos();

// What carries out the commands: the desktop's notification area, or a test
// double.
// Every area that exists hears of every window destroyed.
class NotifyArea {
 public:
  NotifyArea();
  virtual ~NotifyArea();
  NotifyArea(const NotifyArea&) = delete;
  NotifyArea& operator=(const NotifyArea&) = delete;

  virtual bool Notify(std::uint32_t message, const NotifyIconData& data) = 0;
  virtual QPoint CursorPos() const = 0;
  // Removes every icon of a window that is being destroyed.
  virtual void Forget(const TrayCallbackTarget* window) = 0;
};

// The area in use: the installed one, else the desktop's (created on first
// use while an application object exists); nullptr when there is neither.
NotifyArea* ActiveNotifyArea();
// Installs an area (not owned); nullptr puts the desktop's back. Returns the
// one installed before (nullptr for the desktop's).
NotifyArea* SetNotifyArea(NotifyArea* area);

}  // namespace platform
