// The desktop's notification area through QSystemTrayIcon: one Qt icon per
// (window, identifier), activations turned into callback messages.
#pragma once

#include <vector>

#include <QObject>
#include <QSystemTrayIcon>

#include "platform/tray/NotifyIcon.h"

namespace platform {

class QtNotifyArea final : public QObject, public NotifyArea {
 public:
  explicit QtNotifyArea(bool statusNotifierHost, QObject* parent = nullptr);
  ~QtNotifyArea() override;

  bool Notify(std::uint32_t message, const NotifyIconData& data) override;
  QPoint CursorPos() const override;
  void Forget(const TrayCallbackTarget* window) override;

  // The Qt icon shown for (window, id), or nullptr.
  QSystemTrayIcon* Icon(const TrayCallbackTarget* window, std::uint32_t id) const;

 private:
  struct Entry {
    NotifyIconData state;
    QSystemTrayIcon* icon;  // a child of this area
  };

  Entry* Find(const TrayCallbackTarget* window, std::uint32_t id);
  bool Add(const NotifyIconData& data);
  void Show(Entry& entry);
  void Remove(std::vector<Entry>::iterator entry);
  void Activated(const TrayCallbackTarget* window, std::uint32_t id,
                 QSystemTrayIcon::ActivationReason reason);

  bool statusNotifierHost_;
  bool noTrayReported_ = false;
  std::vector<Entry> entries_;
};

}  // namespace platform
