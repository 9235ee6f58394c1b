#pragma once

#include <functional>

#include <QAbstractButton>

#include "TolvType/Kit/Dropdown/we_dropdown_item.h"
#include "TolvType/Kit/kit_accessibility.h"

namespace tolv::app {

// One row of a dropdown list: the check mark column (the mark shown only on
// the selected entry), the label, and a rounded highlight behind them. A
// Mongolian row (marked so, or a label in that script) shows its label as a
// vertical column in a 92-point row; the others are one line in a row of the
// menu's row height. Entering the row with the pointer runs `onHover`;
// leaving it changes nothing. Announced as a button named by the label,
// selected on the selected entry.
class WeDropdownRow final : public QAbstractButton, public KitAccessible {
 public:
  static constexpr qreal kMongolRowHeight = 92;

  WeDropdownRow(WeDropdownItem item, bool selected, std::function<bool()> highlighted,
                std::function<void()> onHover, QWidget* parent = nullptr);

  // Whether the item is shown as vertical traditional Mongolian.
  static bool isMongol(const WeDropdownItem& item);
  // The height of the item's row.
  static qreal rowHeight(const WeDropdownItem& item);

  const WeDropdownItem& item() const { return item_; }
  bool isSelected() const { return selected_; }
  bool isHighlighted() const { return highlighted_(); }
  QWidget* label() const { return label_; }

  QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
  QString accessibleTitle() const override { return item_.label; }
  void addAccessibleState(QAccessible::State& state) const override { state.selected = selected_; }
  // The label is no second element.
  bool ignoresAccessibleChildren() const override { return true; }
  bool hasAccessibleAction() const override { return true; }
  void performAccessibleAction() override { click(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

 private:
  WeDropdownItem item_;
  bool selected_;
  std::function<bool()> highlighted_;
  std::function<void()> onHover_;
  QWidget* label_ = nullptr;
};

}  // namespace tolv::app
