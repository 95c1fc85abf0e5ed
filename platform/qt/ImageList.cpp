#include "platform/qt/ImageList.h"

#include <QImage>

namespace platform::qt {

void TImageList::Add(const QString& path) {
  QImage image(path);
  if (image.isNull()) {
    image = QImage(width_, height_, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
  } else if (image.size() != QSize(width_, height_)) {
    image = image.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  images_.push_back(QPixmap::fromImage(image));
}

}  // namespace platform::qt
