#include "platform/qt/FormLook.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform::qt {

void SetFormFont(QWidget* form) {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
  font.setPixelSize(13);
  form->setFont(font);
}

QFrame* Bevelled(QFrame* frame) {
  frame->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
  frame->setLineWidth(2);
  return frame;
}

void CentreOnDesktop(QWidget* window) {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    window->move(screen->availableGeometry().center() - window->rect().center());
}

}  // namespace platform::qt
