#pragma once

#include <vector>

#include <QLayout>

namespace tolv::app {

// Rows of items, each exactly `columnWidth` wide, as many side by side as fit
// the width (at least one), `spacing` apart both ways and packed to the
// leading edge; a row is as high as its tallest item. Its height follows its
// width.
class AdaptiveGridLayout final : public QLayout {
 public:
  AdaptiveGridLayout(int columnWidth, int spacing, QWidget* parent = nullptr);
  ~AdaptiveGridLayout() override;

  // How many columns fit `width`.
  int columnsFor(int width) const;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Places the items in `rect` when `apply`; the height they take.
  int arrange(const QRect& rect, bool apply) const;

  int columnWidth_;
  int spacing_;
  std::vector<QLayoutItem*> items_;
};

}  // namespace tolv::app
