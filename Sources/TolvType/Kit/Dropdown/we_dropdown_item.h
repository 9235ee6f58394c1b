#pragma once

#include <QString>

namespace tolv::app {

// One entry of a dropdown list. A separator belongs to the entry below it: it
// is no entry of its own, is never highlighted and takes no index.
struct WeDropdownItem {
  QString label;
  // Shows the label as vertical traditional Mongolian (so does a label in
  // that script).
  bool mongol = false;
  // Draws a divider above this entry.
  bool separatorBefore = false;
};

}  // namespace tolv::app
