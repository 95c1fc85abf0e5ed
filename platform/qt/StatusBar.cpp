#include "platform/qt/StatusBar.h"

#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace platform::qt {

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {}

void TStatusBar::AddPanel(int width, TStatusPanelBevel bevel, Qt::Alignment alignment) {
  panels_.push_back({width, bevel, alignment, {}});
  update();
}

void TStatusBar::SetPanelText(int index, const QString& text) {
  panels_.at(index).text = text;
  update(PanelRect(index));
}

QRect TStatusBar::PanelRect(int index) const {
  int left = 0;
  for (int i = 0; i < index; ++i) left += panels_.at(i).width + 2;
  const int last = PanelCount() - 1;
  const int width = index == last ? this->width() - left : panels_.at(index).width;
  return {left, 2, width, height() - 2};
}

void TStatusBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int i = 0; i < PanelCount(); ++i) {
    const Panel& panel = panels_[i];
    const QRect bounds = PanelRect(i);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = bounds;
    frame.lineWidth = 1;
    frame.frameShape = QFrame::Panel;
    frame.state |= panel.bevel == pbRaised ? QStyle::State_Raised : QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(bounds.adjusted(3, 0, -3, 0), int(panel.alignment | Qt::AlignVCenter),
                     panel.text);
  }
}

void TStatusBar::mousePressEvent(QMouseEvent* event) {
  emit MouseDown(event->button(), event->position().toPoint());
  QWidget::mousePressEvent(event);
}

}  // namespace platform::qt
