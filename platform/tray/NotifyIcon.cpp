#include "platform/tray/NotifyIcon.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <QCoreApplication>
#include <QPointer>

#include "platform/tray/QtNotifyArea.h"
#include "platform/tray/TrayActivation.h"

namespace platform {
namespace {

NotifyArea* installed = nullptr;

// The desktop's area lives as a child of the application object, so its icons
// go before the application does; after that there is none.
QPointer<QtNotifyArea> desktopArea;

QtNotifyArea* DesktopArea() {
  if (desktopArea == nullptr && QCoreApplication::instance() != nullptr)
    desktopArea = new QtNotifyArea(StatusNotifierHostPresent(), QCoreApplication::instance());
  return desktopArea;
}

std::vector<NotifyArea*>& LiveAreas() {
  static std::vector<NotifyArea*> areas;
  return areas;
}

}  // namespace

NotifyArea::NotifyArea() { LiveAreas().push_back(this); }

NotifyArea::~NotifyArea() {
  std::erase(LiveAreas(), this);
  if (installed == this) installed = nullptr;
}

TrayCallbackTarget::~TrayCallbackTarget() {
  for (NotifyArea* area : LiveAreas()) area->Forget(this);
}

void ApplyNotifyFields(NotifyIconData& icon, const NotifyIconData& change) {
  if (change.uFlags & NIF_MESSAGE) icon.uCallbackMessage = change.uCallbackMessage;
  if (change.uFlags & NIF_ICON) icon.hIcon = change.hIcon;
  if (change.uFlags & NIF_TIP) icon.szTip = change.szTip;
  icon.uFlags |= change.uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP);
}

void NotifyIconData::SetTip(std::string_view text) {
  szTip.fill('\0');
  std::copy_n(text.begin(), std::min(text.size(), szTip.size() - 1), szTip.begin());
}

std::string NotifyIconData::Tip() const {
  return std::string(szTip.data(), strnlen(szTip.data(), szTip.size()));
}

NotifyArea* ActiveNotifyArea() { return installed != nullptr ? installed : DesktopArea(); }

NotifyArea* SetNotifyArea(NotifyArea* area) {
  NotifyArea* before = installed;
  installed = area;
  return before;
}

bool ShellNotifyIcon(std::uint32_t message, const NotifyIconData& data) {
  NotifyArea* area = ActiveNotifyArea();
  return area != nullptr && area->Notify(message, data);
}

QPoint CursorPos() {
  NotifyArea* area = ActiveNotifyArea();
  return area != nullptr ? area->CursorPos() : QPoint();
}

}  // namespace platform
