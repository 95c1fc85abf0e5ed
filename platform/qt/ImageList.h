// TImageList: a list of equally sized images (tray frames, menu images).
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <vector>

namespace platform::qt {

class TImageList {
 public:
  TImageList(int width, int height) : width_(width), height_(height) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return static_cast<int>(images_.size()); }
  const QPixmap& Image(int index) const { return images_.at(index); }
  QIcon Icon(int index) const { return QIcon(images_.at(index)); }

  // Adds the picture from a file or resource, scaled to the list's size; a
  // missing picture adds a transparent image, so indexes stay as designed.
  void Add(const QString& path);

 private:
  int width_;
  int height_;
  std::vector<QPixmap> images_;
};

}  // namespace platform::qt
