#pragma once

#include <string_view>

#include "TolvCore/Catalogs/bundled_resource.h"

namespace tolv::app {

// The look every dropdown menu shares, from the shipped "selection-menu.json"
// (described in selection_menu_metrics.md). All values are points.
struct SelectionMenuMetrics {
  double minimumWidth = 0;
  double rowHeight = 0;
  // Around the rows, on each side.
  double padding = 0;
  // Between the control that opens a menu and the menu.
  double gap = 0;
  double radius = 0;
  double rowRadius = 0;
  // The size row labels are measured and drawn at.
  double labelSize = 0;
  double checkColumn = 0;
  // Of a row's content, on each side.
  double horizontalInset = 0;
  double separatorHeight = 0;

  static constexpr std::string_view resourceName = "selection-menu.json";

  // The shipped metrics, decoded on first use; missing or broken ones stop
  // the program.
  static const SelectionMenuMetrics& shared();
  // Decodes JSON text: every member present and a number; others ignored.
  static core::Result<SelectionMenuMetrics, core::ResourceError> decode(std::string_view json);

  bool operator==(const SelectionMenuMetrics&) const = default;
};

}  // namespace tolv::app
