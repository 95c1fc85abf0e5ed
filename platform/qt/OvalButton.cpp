#include "platform/qt/OvalButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace platform::qt {

TOvalButton::TOvalButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  resize(sizeHint());
}

void TOvalButton::SetGlyph(const QPixmap& glyph, int numGlyphs) {
  glyph_ = glyph;
  numGlyphs_ = numGlyphs < 1 ? 1 : numGlyphs;
  update();
}

QPixmap TOvalButton::GlyphImage(int index) const {
  if (glyph_.isNull()) return {};
  const int width = glyph_.width() / numGlyphs_;
  if (index >= numGlyphs_) index = 0;
  return glyph_.copy(index * width, 0, width, glyph_.height());
}

bool TOvalButton::hitButton(const QPoint& pos) const {
  QPainterPath oval;
  oval.addEllipse(QRectF(rect()));
  return oval.contains(pos);
}

void TOvalButton::enterEvent(QEnterEvent* event) {
  hot_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void TOvalButton::leaveEvent(QEvent* event) {
  hot_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void TOvalButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool down = isDown();

  // A raised rim, lit from the top left; pressed, the light comes from below.
  QLinearGradient rim(outer.topLeft(), outer.bottomRight());
  rim.setColorAt(0, down ? QColor(90, 90, 90) : QColor(255, 255, 255));
  rim.setColorAt(1, down ? QColor(255, 255, 255) : QColor(80, 80, 80));
  painter.setPen(QPen(QColor(40, 40, 40), 1));
  painter.setBrush(rim);
  painter.drawEllipse(outer);

  const QRectF face = outer.adjusted(3, 3, -3, -3);
  QRadialGradient light(face.center() - QPointF(face.width() / 5, face.height() / 5),
                        face.width() * 0.75);
  const QColor base = hot_ && isEnabled() ? QColor(214, 222, 236) : QColor(200, 200, 204);
  light.setColorAt(0, base.lighter(125));
  light.setColorAt(1, base.darker(down ? 130 : 112));
  painter.setPen(Qt::NoPen);
  painter.setBrush(light);
  painter.drawEllipse(face);

  const QPixmap image = GlyphImage(isEnabled() ? 0 : 1);
  if (!image.isNull()) {
    const qreal ratio = image.devicePixelRatio();
    const QSizeF size(image.width() / ratio, image.height() / ratio);
    QPointF topLeft = face.center() - QPointF(size.width() / 2, size.height() / 2);
    if (down) topLeft += QPointF(1, 1);
    painter.drawPixmap(topLeft, image);
  }
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(face.adjusted(2, 2, -2, -2));
  }
}

}  // namespace platform::qt
