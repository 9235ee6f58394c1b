#pragma once

#include <QWidget>

#include "TolvType/Kit/ZaRI/shell_palette.h"
#include "TolvType/Kit/kit_accessibility.h"
#include "TolvType/Kit/kit_symbols.h"

namespace tolv::app {

// A kit symbol of `size` points in one palette colour,
// centred in the widget and taken from the current theme each time it is
// painted. A decoration: assistive technologies see the text beside it.
class WeSymbol final : public QWidget, public KitAccessible {
 public:
  using Ink = ZaRI::DynamicColor ZaRI::ShellPalette::*;

  WeSymbol(KitSymbol symbol, qreal size, Ink ink, QWidget* parent = nullptr);

  KitSymbol symbol() const { return symbol_; }
  void setInk(Ink ink);
  // The colour the symbol is painted in now.
  QColor inkColor() const;
  QSize sizeHint() const override;

  QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
  QString accessibleTitle() const override { return {}; }
  bool isAccessibleHidden() const override { return true; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  KitSymbol symbol_;
  qreal size_;
  Ink ink_;
};

}  // namespace tolv::app
