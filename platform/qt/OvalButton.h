// TOvalButton: a round tool-bar button that shows a glyph and a hint. The
// glyph may hold several images side by side (NumGlyphs): the first is shown
// normally, the second, when there is one, while the button is disabled.
#pragma once

#include <QAbstractButton>
#include <QPixmap>

namespace platform::qt {

class TOvalButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit TOvalButton(QWidget* parent = nullptr);

  const QPixmap& Glyph() const { return glyph_; }
  int NumGlyphs() const { return numGlyphs_; }
  // A null pixmap (artwork not there) shows the button without a glyph.
  void SetGlyph(const QPixmap& glyph, int numGlyphs = 1);

  // The hint is the button's tool tip.
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& hint) { setToolTip(hint); }

  QSize sizeHint() const override { return {41, 41}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QPixmap GlyphImage(int index) const;

  QPixmap glyph_;
  int numGlyphs_ = 1;
  bool hot_ = false;
};

}  // namespace platform::qt
