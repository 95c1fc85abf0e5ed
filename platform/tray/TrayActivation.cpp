#include "platform/tray/TrayActivation.h"

#include <cstdlib>
#include <string_view>

#include "platform/tray/NotifyIcon.h"

#ifdef TOLVANE_HAVE_QT_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#endif

namespace platform {

std::vector<std::uint32_t> TrayMouseMessages(QSystemTrayIcon::ActivationReason reason,
                                             bool statusNotifierHost) {
  switch (reason) {
    case QSystemTrayIcon::Context:
      return {WM_MOUSEMOVE, WM_RBUTTONUP};
    case QSystemTrayIcon::DoubleClick:
      return {WM_LBUTTONDBLCLK};
    case QSystemTrayIcon::Trigger:
      if (statusNotifierHost) return {WM_LBUTTONDBLCLK};
      return {};
    default:
      return {};
  }
}

bool StatusNotifierHostPresent() {
#ifdef TOLVANE_HAVE_QT_DBUS
  // The same test Qt's platform theme makes before it picks its D-Bus tray.
  const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr ||
      !bus.interface()->isServiceRegistered(watcher).value())
    return false;
  QDBusInterface host(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
  return host.isValid() && host.property("IsStatusNotifierHostRegistered").toBool();
#else
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  if (desktop == nullptr) return false;
  const std::string_view name(desktop);
  for (std::string_view sni : {"KDE", "GNOME", "Unity"})
    if (name.find(sni) != std::string_view::npos) return true;
  return false;
#endif
}

}  // namespace platform
