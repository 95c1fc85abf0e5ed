#include "platform/qt/Shape.h"

#include <QPainter>

namespace platform::qt {

TShape::TShape(TShapeType shape, QWidget* parent) : QWidget(parent), shape_(shape) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TShape::SetBrushColor(const QColor& color) {
  brush_ = color;
  update();
}

void TShape::SetPenColor(const QColor& color) {
  pen_ = color;
  update();
}

void TShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool hasPen = pen_.isValid();
  painter.setPen(hasPen ? QPen(pen_, 1) : QPen(Qt::NoPen));
  painter.setBrush(brush_.isValid() ? QBrush(brush_) : QBrush(Qt::NoBrush));
  if (shape_ == stEllipse) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  } else if (hasPen) {
    // The outline lies inside the bounds, so a shape one pixel thin is a line.
    if (width() <= 1 || height() <= 1) painter.fillRect(rect(), pen_);
    else painter.drawRect(rect().adjusted(0, 0, -1, -1));
  } else {
    painter.drawRect(rect());
  }
}

}  // namespace platform::qt
