// A notification area that shows nothing: it records every command with its
// record, keeps the icons the commands leave, and lets a test play the tray
// host's part by sending mouse activity to an icon's window.
// ScopedRecordingNotifyArea installs one for its lifetime.
#pragma once

#include <cstdint>
#include <vector>

#include <QSystemTrayIcon>

#include "platform/tray/NotifyIcon.h"
#include "platform/ScopedInstall.h"

namespace platform {

class RecordingNotifyArea : public NotifyArea {
 public:
  struct Call {
    std::uint32_t message;
    NotifyIconData data;
  };

  bool Notify(std::uint32_t message, const NotifyIconData& data) override;
  QPoint CursorPos() const override { return cursor; }
  void Forget(const TrayCallbackTarget* window) override;

  // The icon (window, id) as the commands so far left it, or nullptr.
  const NotifyIconData* Icon(const TrayCallbackTarget* window, std::uint32_t id = 1) const;

  // Sends the icon's callback message with lParam mouse to its window, as the
  // shell does; false when there is no such icon or it has no callback.
  bool Send(const TrayCallbackTarget* window, std::uint32_t mouse, std::uint32_t id = 1);
  // A tray host's activation of the icon, with the messages the desktop area
  // would send for it; false when nothing was sent.
  bool Activate(const TrayCallbackTarget* window, QSystemTrayIcon::ActivationReason reason,
                bool statusNotifierHost = false, std::uint32_t id = 1);

  std::vector<Call> calls;  // every command, in order
  QPoint cursor;            // what CursorPos answers

 private:
  std::vector<NotifyIconData> icons_;
};

using ScopedRecordingNotifyArea = ScopedInstall<RecordingNotifyArea, NotifyArea, &SetNotifyArea>;

}  // namespace platform
