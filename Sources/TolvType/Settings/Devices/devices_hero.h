#pragma once

#include <QWidget>

#include "TolvType/Kit/kit_symbols.h"

namespace tolv::app {

// The picture at the top of the sync page: a phone, a computer and a tablet
// with double chevrons between them, in the primary text colour at three
// quarters opacity, centred across the full width.
class DevicesHero final : public QWidget {
 public:
  // The symbols from the leading side, each with its size in points.
  static constexpr struct {
    KitSymbol symbol;
    int size;
  } kSymbols[] = {
      {"iphone", 40}, {"chevron.left.2", 15}, {"desktopcomputer", 54}, {"chevron.right.2", 15}, {"ipad", 42}};

  explicit DevicesHero(QWidget* parent = nullptr);
};

}  // namespace tolv::app
