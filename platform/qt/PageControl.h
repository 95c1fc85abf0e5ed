// TPageControl: pages chosen by a row of flat button tabs (hot-tracked). It
// may have no active page: no tab is down and no page shows. Only the user's
// pick of another tab raises Change, after that page has become active;
// setting the active page from code raises nothing.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QButtonGroup;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;

namespace platform::qt {

class TTabSheet : public QWidget {
  Q_OBJECT

 public:
  explicit TTabSheet(const QString& caption, QWidget* parent = nullptr)
      : QWidget(parent), caption_(caption) {}
  const QString& Caption() const { return caption_; }

 private:
  QString caption_;
};

class TPageControl : public QWidget {
  Q_OBJECT

 public:
  explicit TPageControl(QWidget* parent = nullptr);

  // Adds a page with its tab at the end; the control owns it.
  TTabSheet* AddPage(const QString& caption);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TTabSheet* Pages(int index) const { return pages_.at(index); }
  QToolButton* Tab(int index) const { return tabs_.at(index); }

  // -1 when no page is active.
  int ActivePageIndex() const { return active_; }
  // An index outside the pages leaves no page active.
  void SetActivePageIndex(int index);

 signals:
  void Change();

 private:
  void TabClicked(int index);
  void ShowActive();

  QHBoxLayout* tabRow_;
  QStackedWidget* stack_;
  QWidget* empty_;
  std::vector<TTabSheet*> pages_;
  std::vector<QToolButton*> tabs_;
  int active_ = -1;
};

}  // namespace platform::qt
