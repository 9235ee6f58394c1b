/*
 * One function-local static holds the process's callbacks; it starts empty, and each `provide`
 * replaces the whole set.
 */
#include "TolvType/Settings/other_windows.h"

#include <utility>

namespace tolv::app {

namespace {

OtherWindows& provided() {
  static OtherWindows windows;
  return windows;
}

}  // namespace

const OtherWindows& OtherWindows::process() { return provided(); }

void OtherWindows::provide(OtherWindows windows) { provided() = std::move(windows); }

}  // namespace tolv::app
