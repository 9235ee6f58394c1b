#pragma once

#include <QScrollArea>

namespace tolv::app {

class WeText;

// A page of the settings window: a vertical scroll area filled with the
// page colour, holding a column at most 700 points wide (30 points from the
// sides, 24 from the top, 28 from the bottom, centred) that starts with the
// large title and stacks the page's content 12 points apart. Title and
// content scroll together; the thin scroller of the kit is installed.
class WePage final : public QScrollArea {
 public:
  explicit WePage(const QString& title, QWidget* parent = nullptr);

  // Appends a piece of content (a group label, a card, ...) to the column.
  void add(QWidget* content);
  WeText* titleText() const { return title_; }
  QWidget* column() const { return column_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WeText* title_;
  QWidget* column_;
};

}  // namespace tolv::app
