// TStatusBar: a bar of text panels along the bottom of a window, each with a
// width and a sunken or raised bevel; the last one takes the rest of the bar.
// Every mouse press on it is reported with its button.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

namespace platform::qt {

enum TStatusPanelBevel { pbLowered, pbRaised };

class TStatusBar : public QWidget {
  Q_OBJECT

 public:
  explicit TStatusBar(QWidget* parent = nullptr);

  void AddPanel(int width, TStatusPanelBevel bevel, Qt::Alignment alignment = Qt::AlignLeft);
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  QString PanelText(int index) const { return panels_.at(index).text; }
  void SetPanelText(int index, const QString& text);
  // Where panel index lies in the bar.
  QRect PanelRect(int index) const;

  QSize sizeHint() const override { return {200, 19}; }

 signals:
  void MouseDown(Qt::MouseButton button, const QPoint& position);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  struct Panel {
    int width;
    TStatusPanelBevel bevel;
    Qt::Alignment alignment;
    QString text;
  };
  std::vector<Panel> panels_;
};

}  // namespace platform::qt
