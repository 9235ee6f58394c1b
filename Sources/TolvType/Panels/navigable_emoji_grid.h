#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

class QGridLayout;

namespace tolv::app {

class EmojiGridKeyboard;

// The emoji panel's grid of one page: a cell per item in `columns` equal
// columns, the keyboard's selected cell on an accent-tinted rounded
// rectangle. It hands its items to the keyboard when it is shown and when
// they change, and scrolls the enclosing scroll area, as little as needed,
// to every newly selected cell.
//
// Main thread only.
class NavigableEmojiGrid final : public QWidget {
 public:
  // Makes the cell of one item.
  using MakeCell = std::function<QWidget*(const std::string& item)>;

  NavigableEmojiGrid(std::vector<std::string> items, int columns, bool remember, EmojiGridKeyboard& keyboard,
                     MakeCell makeCell, QWidget* parent = nullptr);

  const std::vector<std::string>& items() const { return items_; }
  // New items; a list with the same content changes nothing, so the
  // selection stays where it is.
  void setItems(std::vector<std::string> items);
  QWidget* cellAt(int index) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void rebuildCells();
  void selectionChanged();

  std::vector<std::string> items_;
  int columns_;
  bool remember_;
  EmojiGridKeyboard& keyboard_;
  MakeCell makeCell_;
  QGridLayout* grid_;
  std::vector<QWidget*> cells_;
};

}  // namespace tolv::app
