#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "TolvType/Kit/Dropdown/we_dropdown_item.h"

class QScrollArea;

namespace tolv::app {

class WeDropdownRow;
class WeDropdownSession;

// The content of an open dropdown: its rows (a divider above each entry that
// asks for one) inside the menu's padding, on a card-coloured rounded panel
// with a thin border. Rows show the session's check mark and highlight;
// hovering a row highlights it. When the rows are taller than `heightLimit`
// they scroll, in a view exactly that high with the thin scroller, and every
// arrow-key move (and the first showing) scrolls the highlighted row to the
// middle; hovering never scrolls. Assistive technologies' focus follows the
// keyboard highlight. A click on a row calls `onPick` with its index.
class WeDropdownList final : public QWidget {
 public:
  WeDropdownList(std::vector<WeDropdownItem> items, std::shared_ptr<WeDropdownSession> session, qreal width,
                 qreal heightLimit, std::function<void(int)> onPick, QWidget* parent = nullptr);

  // Twice the padding, every row's height and every separator's.
  static qreal estimatedHeight(const std::vector<WeDropdownItem>& items);
  qreal estimatedHeight() const { return estimatedHeight(items_); }
  bool scrolls() const { return scrollArea_ != nullptr; }
  QScrollArea* scrollArea() const { return scrollArea_; }
  WeDropdownRow* row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
  // The row that has the assistive technologies' focus; none at first.
  std::optional<int> accessibilityIndex() const { return accessibilityIndex_; }

  QSize sizeHint() const override;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Scrolls the highlighted row to the middle and moves the assistive focus
  // to it.
  void followKeyboard();
  // The top of row `index` in the rows' own coordinates.
  qreal rowTop(int index) const;

  std::vector<WeDropdownItem> items_;
  std::shared_ptr<WeDropdownSession> session_;
  qreal width_;
  qreal heightLimit_;
  std::function<void(int)> onPick_;
  std::vector<WeDropdownRow*> rows_;
  QScrollArea* scrollArea_ = nullptr;
  std::optional<int> accessibilityIndex_;
};

}  // namespace tolv::app
