#include "platform/qt/ComboBox.h"

#include <QLineEdit>

namespace platform::qt {

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // What the user types is what is read: no completion, and Enter does not add
  // the text to the list.
  setCompleter(nullptr);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(8);
  connect(this, &QComboBox::activated, this, &TComboBox::Change);
  // A chosen item shows from its start, however narrow the box.
  connect(this, &QComboBox::currentIndexChanged, this, [this] { lineEdit()->setCursorPosition(0); });
  connect(lineEdit(), &QLineEdit::textEdited, this, &TComboBox::TextEdited);
}

void TComboBox::SetItemIndex(int index) {
  setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

void TComboBox::TextEdited(const QString& text) {
  const int match = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (match != currentIndex()) {
    // Changing the index rewrites the edit text; put back what was typed.
    const int cursor = lineEdit()->cursorPosition();
    setCurrentIndex(match);
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(cursor);
  }
  emit Change();
}

}  // namespace platform::qt
