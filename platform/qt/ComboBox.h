// TComboBox: an editable drop-down list. Only the user's actions raise Change:
// picking an item or editing the text. Setting the item index from code
// raises nothing. Typing makes the item whose text matches exactly the
// selected one, or leaves no item selected (index -1) while the text matches
// none, so the index always tells whether the text is one of the items.
#pragma once

#include <QComboBox>
#include <string>

namespace platform::qt {

class TComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TComboBox(QWidget* parent = nullptr);

  int ItemIndex() const { return currentIndex(); }
  // An index outside the items selects none and clears the text.
  void SetItemIndex(int index);
  // The text shown, chosen or typed (UTF-8).
  std::string Text() const { return currentText().toStdString(); }

 signals:
  void Change();

 private:
  void TextEdited(const QString& text);
};

}  // namespace platform::qt
