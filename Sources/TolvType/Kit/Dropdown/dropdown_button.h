#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QAbstractButton>
#include <QMarginsF>

#include "TolvType/Kit/Dropdown/we_dropdown_item.h"
#include "TolvType/Kit/kit_accessibility.h"
#include "TolvType/Kit/kit_symbols.h"

namespace tolv::app {

class WeSymbol;

// The closed part of the kit's dropdowns: a button showing a label and a
// chevron, 5 points apart inside `padding`, that opens its list through the
// shared presenter in application mode, anchored at itself. It takes the
// keyboard focus when it opens and keeps it while the list is open, so the
// list's keys come from its window; focus comes back to it when the list
// closes by a key or a pick, before the pick is handled. Leaving the screen
// closes a list anchored at it. Announced as a button.
class DropdownButton : public QAbstractButton, public KitAccessible {
 public:
  ~DropdownButton() override;

  QSize sizeHint() const override;
  // Opens the list.
  void open();
  QWidget* label() const { return label_; }

  QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
  bool ignoresAccessibleChildren() const override { return true; }
  bool hasAccessibleAction() const override { return true; }
  void performAccessibleAction() override { click(); }

 protected:
  DropdownButton(KitSymbol chevron, QMarginsF padding, QWidget* parent);

  // Shows `label` before the chevron in place of the label before.
  void setLabel(QWidget* label);
  // With a maximum width the button grows with the width offered, up to it,
  // and centres its content; without one it is as wide as its content.
  void setMaximumContentWidth(std::optional<qreal> width);
  // Presents the list with the handlers every dropdown shares.
  void presentList(std::vector<WeDropdownItem> items, std::optional<int> selectedIndex, qreal minWidth,
                   std::function<void(int)> onPick);
  // The list of this dropdown, presented through `presentList`.
  virtual void presentItems() = 0;

  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QSizeF contentSize() const;
  void dismissOwnList();

  QMarginsF padding_;
  QWidget* label_ = nullptr;
  WeSymbol* chevron_;
  std::optional<qreal> maximumWidth_;
};

}  // namespace tolv::app
