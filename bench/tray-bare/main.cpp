// The least a Qt program in the tray costs: one icon, shown, and the event loop.
#include <QApplication>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::darkGreen);
  QSystemTrayIcon icon{QIcon(pixmap)};
  icon.show();
  return app.exec();
}
