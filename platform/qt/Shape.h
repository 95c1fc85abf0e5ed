// TShape: a rectangle or an ellipse drawn with a pen and a brush. A brush
// colour of none (an invalid QColor) leaves the inside transparent.
#pragma once

#include <QColor>
#include <QWidget>

namespace platform::qt {

enum TShapeType { stRectangle, stEllipse };

class TShape : public QWidget {
  Q_OBJECT

 public:
  explicit TShape(TShapeType shape, QWidget* parent = nullptr);

  TShapeType Shape() const { return shape_; }
  QColor BrushColor() const { return brush_; }
  void SetBrushColor(const QColor& color);
  QColor PenColor() const { return pen_; }
  // No pen: an invalid colour.
  void SetPenColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TShapeType shape_;
  QColor brush_ = Qt::white;
  QColor pen_ = Qt::black;
};

}  // namespace platform::qt
