#pragma once

#include <functional>
#include <vector>

#include <QScrollArea>

namespace tolv::app {

class ToolListNavigation;
class ToolListRow;

// The scrolling list of a list panel over its keyboard navigation: it
// highlights the navigation's row, lets the pointer select a row, and brings
// the selected row to the middle only when a key moved it.
class ToolListView final : public QScrollArea {
 public:
  // Makes the row at a position; the view owns it.
  using RowMaker = std::function<ToolListRow*(int index, std::function<void(bool hovering)> onHoverChange)>;

  ToolListView(ToolListNavigation& navigation, int count, const RowMaker& makeRow, QWidget* parent = nullptr);

  const std::vector<ToolListRow*>& rows() const { return rows_; }

 private:
  void showSelection();
  void scrollToSelection();

  ToolListNavigation& navigation_;
  std::vector<ToolListRow*> rows_;
};

}  // namespace tolv::app
