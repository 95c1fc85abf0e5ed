#include "platform/tray/RecordingNotifyArea.h"

#include <algorithm>

#include "platform/tray/TrayActivation.h"

namespace platform {

bool RecordingNotifyArea::Notify(std::uint32_t message, const NotifyIconData& data) {
  calls.push_back({message, data});
  auto icon = std::find_if(icons_.begin(), icons_.end(), [&](const NotifyIconData& i) {
    return i.hWnd == data.hWnd && i.uID == data.uID;
  });
  const bool exists = icon != icons_.end();
  switch (message) {
    case NIM_ADD:
      if (exists || data.hWnd == nullptr) return false;
      icons_.push_back({});
      icons_.back().hWnd = data.hWnd;
      icons_.back().uID = data.uID;
      ApplyNotifyFields(icons_.back(), data);
      return true;
    case NIM_MODIFY:
      if (exists) ApplyNotifyFields(*icon, data);
      return exists;
    case NIM_DELETE:
      if (exists) icons_.erase(icon);
      return exists;
    default:
      return false;
  }
}

void RecordingNotifyArea::Forget(const TrayCallbackTarget* window) {
  std::erase_if(icons_, [&](const NotifyIconData& i) { return i.hWnd == window; });
}

const NotifyIconData* RecordingNotifyArea::Icon(const TrayCallbackTarget* window,
                                                std::uint32_t id) const {
  for (const NotifyIconData& icon : icons_)
    if (icon.hWnd == window && icon.uID == id) return &icon;
  return nullptr;
}

bool RecordingNotifyArea::Send(const TrayCallbackTarget* window, std::uint32_t mouse,
                               std::uint32_t id) {
  const NotifyIconData* icon = Icon(window, id);
  if (icon == nullptr || !(icon->uFlags & NIF_MESSAGE)) return false;
  icon->hWnd->TrayMessage(icon->uCallbackMessage, mouse);
  return true;
}

bool RecordingNotifyArea::Activate(const TrayCallbackTarget* window,
                                   QSystemTrayIcon::ActivationReason reason,
                                   bool statusNotifierHost, std::uint32_t id) {
  bool sent = false;
  for (std::uint32_t mouse : TrayMouseMessages(reason, statusNotifierHost))
    sent = Send(window, mouse, id) || sent;
  return sent;
}

}  // namespace platform
