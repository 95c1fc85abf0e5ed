#include "platform/qt/PageControl.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace platform::qt {

TPageControl::TPageControl(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(2, 2, 2, 0);
  column->setSpacing(1);
  tabRow_ = new QHBoxLayout;
  tabRow_->setSpacing(2);
  tabRow_->addStretch(1);
  column->addLayout(tabRow_);
  stack_ = new QStackedWidget(this);
  empty_ = new QWidget(stack_);
  stack_->addWidget(empty_);
  column->addWidget(stack_, 1);
}

TTabSheet* TPageControl::AddPage(const QString& caption) {
  const int index = PageCount();
  auto* page = new TTabSheet(caption, stack_);
  stack_->addWidget(page);
  auto* tab = new QToolButton(this);
  tab->setText(caption);
  tab->setCheckable(true);
  tab->setAutoRaise(true);  // flat, raised while the mouse is over it
  tab->setFocusPolicy(Qt::TabFocus);
  tab->setFixedHeight(21);
  tabRow_->insertWidget(index, tab);
  connect(tab, &QToolButton::clicked, this, [this, index] { TabClicked(index); });
  pages_.push_back(page);
  tabs_.push_back(tab);
  if (active_ < 0) SetActivePageIndex(index);
  else ShowActive();
  return page;
}

void TPageControl::SetActivePageIndex(int index) {
  active_ = index >= 0 && index < PageCount() ? index : -1;
  ShowActive();
}

void TPageControl::TabClicked(int index) {
  const bool changed = index != active_;
  active_ = index;
  // A click on the tab that is down toggled it up; it stays down.
  ShowActive();
  if (changed) emit Change();
}

void TPageControl::ShowActive() {
  for (int i = 0; i < PageCount(); ++i) tabs_[i]->setChecked(i == active_);
  stack_->setCurrentWidget(active_ >= 0 ? static_cast<QWidget*>(pages_[active_]) : empty_);
}

}  // namespace platform::qt
