#pragma once

#include <functional>

#include <QAbstractButton>

#include "TolvType/Kit/kit_accessibility.h"
#include "TolvType/Kit/kit_symbols.h"

namespace tolv::app {

class WeSymbol;
class WeText;

// One entry of the settings window's sidebar: a 15-point symbol in an
// 18-point square and the label in the 13.5-point interface font on one line,
// 8 points apart, on a rounded (radius 9) highlight that fills the sidebar's
// width: the accent, with the accent's foreground for symbol and label, when
// selected; the faint sidebar hover fill while the pointer is over an
// unselected entry. At least 32 points high. A click anywhere on it runs
// `action`. Announced as a button named by the label, selected when
// selected.
class SidebarItemView final : public QAbstractButton, public KitAccessible {
 public:
  SidebarItemView(KitSymbol icon, QString label, bool selected, std::function<void()> action,
                  QWidget* parent = nullptr);

  // The caller's selection, given anew whenever it changes.
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  bool isHovering() const { return hovering_; }
  // The fill behind the entry now; transparent when none.
  QColor fillColor() const;
  WeSymbol* symbol() const { return symbol_; }
  WeText* labelText() const { return label_; }

  QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
  QString accessibleTitle() const override { return text(); }
  void addAccessibleState(QAccessible::State& state) const override { state.selected = selected_; }
  bool ignoresAccessibleChildren() const override { return true; }
  bool hasAccessibleAction() const override { return true; }
  void performAccessibleAction() override { click(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

 private:
  bool selected_;
  bool hovering_ = false;
  WeSymbol* symbol_;
  WeText* label_;
};

}  // namespace tolv::app
