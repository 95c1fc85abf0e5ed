#include "platform/tray/QtNotifyArea.h"

#include <algorithm>
#include <cstdio>

#include <QCursor>

#include "platform/tray/TrayActivation.h"

namespace platform {
namespace {

// The entry for (window, id) in a list of entries, const or not.
template <class Entries>
auto FindEntry(Entries& entries, const TrayCallbackTarget* window, std::uint32_t id) {
  return std::find_if(entries.begin(), entries.end(), [&](const auto& entry) {
    return entry.state.hWnd == window && entry.state.uID == id;
  });
}

}  // namespace

QtNotifyArea::QtNotifyArea(bool statusNotifierHost, QObject* parent)
    : QObject(parent), statusNotifierHost_(statusNotifierHost) {}

QtNotifyArea::~QtNotifyArea() {
  // The icons are children and go with this object; take them off the tray
  // first so that the host drops them at once.
  for (Entry& entry : entries_) entry.icon->hide();
}

bool QtNotifyArea::Notify(std::uint32_t message, const NotifyIconData& data) {
  if (data.hWnd == nullptr) return false;
  switch (message) {
    case NIM_ADD:
      return Add(data);
    case NIM_MODIFY:
      if (Entry* entry = Find(data.hWnd, data.uID)) {
        ApplyNotifyFields(entry->state, data);
        Show(*entry);
        return true;
      }
      return false;
    case NIM_DELETE: {
      const auto entry = FindEntry(entries_, data.hWnd, data.uID);
      if (entry == entries_.end()) return false;
      Remove(entry);
      return true;
    }
    default:
      return false;
  }
}

QPoint QtNotifyArea::CursorPos() const { return QCursor::pos(); }

void QtNotifyArea::Forget(const TrayCallbackTarget* window) {
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    if (entry->state.hWnd == window) {
      Remove(entry);
      entry = entries_.begin();
    } else {
      ++entry;
    }
  }
}

QSystemTrayIcon* QtNotifyArea::Icon(const TrayCallbackTarget* window, std::uint32_t id) const {
  const auto entry = FindEntry(entries_, window, id);
  return entry == entries_.end() ? nullptr : entry->icon;
}

QtNotifyArea::Entry* QtNotifyArea::Find(const TrayCallbackTarget* window, std::uint32_t id) {
  const auto entry = FindEntry(entries_, window, id);
  return entry == entries_.end() ? nullptr : &*entry;
}

bool QtNotifyArea::Add(const NotifyIconData& data) {
  if (Find(data.hWnd, data.uID) != nullptr) return false;
  Entry entry{NotifyIconData{}, new QSystemTrayIcon(this)};
  entry.state.hWnd = data.hWnd;
  entry.state.uID = data.uID;
  ApplyNotifyFields(entry.state, data);
  connect(entry.icon, &QSystemTrayIcon::activated, this,
          [this, window = data.hWnd, id = data.uID](QSystemTrayIcon::ActivationReason reason) {
            Activated(window, id, reason);
          });
  if (!QSystemTrayIcon::isSystemTrayAvailable() && !noTrayReported_) {
    noTrayReported_ = true;
    std::fprintf(stderr,
                 "Tolvane: no system tray is available; the tray icon will appear when one "
                 "starts.\n");
  }
  entries_.push_back(entry);
  Show(entries_.back());
  // Shown even without a tray: Qt embeds a shown icon in a tray host that
  // starts later.
  entry.icon->show();
  return true;
}

void QtNotifyArea::Show(Entry& entry) {
  entry.icon->setIcon(entry.state.hIcon);
  entry.icon->setToolTip(QString::fromStdString(entry.state.Tip()));
}

void QtNotifyArea::Remove(std::vector<Entry>::iterator entry) {
  QSystemTrayIcon* icon = entry->icon;
  entries_.erase(entry);
  icon->disconnect(this);
  icon->hide();
  // Later, not now: the command may come from a handler of this very icon's
  // activation, which Qt is still emitting.
  icon->deleteLater();
}

void QtNotifyArea::Activated(const TrayCallbackTarget* window, std::uint32_t id,
                             QSystemTrayIcon::ActivationReason reason) {
  for (std::uint32_t mouse : TrayMouseMessages(reason, statusNotifierHost_)) {
    // Looked up again for every message: the window may have deleted its icon
    // (or been destroyed) while handling the one before.
    const Entry* entry = Find(window, id);
    if (entry == nullptr || !(entry->state.uFlags & NIF_MESSAGE)) return;
    TrayCallbackTarget* target = entry->state.hWnd;
    const std::uint32_t callback = entry->state.uCallbackMessage;
    target->TrayMessage(callback, mouse);
  }
}

}  // namespace platform
