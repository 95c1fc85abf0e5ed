// How a tray host's activation of an icon turns into the mouse messages a
// window expects from the notification area.
#pragma once

#include <cstdint>
#include <vector>

#include <QSystemTrayIcon>

namespace platform {

// The mouse messages for one activation, in delivery order. A context request
// is a move (so the window can read the cursor position) and a right-button
// release. StatusNotifierItem hosts never report a double click, only the
// primary activation (Trigger), so there Trigger stands for the double click;
// an XEmbed host reports both, and there only DoubleClick counts.
std::vector<std::uint32_t> TrayMouseMessages(QSystemTrayIcon::ActivationReason reason,
                                             bool statusNotifierHost);

// Whether Qt shows tray icons through a StatusNotifierItem host: it does when
// the session bus has the org.kde.StatusNotifierWatcher service with a host
// registered. Without Qt's D-Bus module, a KDE, GNOME or Unity desktop (from
// XDG_CURRENT_DESKTOP) is taken for one.
bool StatusNotifierHostPresent();

}  // namespace platform
