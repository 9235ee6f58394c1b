#pragma once

#include <vector>

#include <QWidget>

namespace tolv::app::testing {

// The widgets of type `W` inside `parent`, in the order they were built.
// The kit's widgets declare no meta-object of their own, so Qt's search by
// type would match every widget of the nearest Qt base class.
template <class W>
std::vector<W*> kitChildren(const QObject& parent) {
  std::vector<W*> found;
  for (auto* widget : parent.findChildren<QWidget*>()) {
    if (auto* match = dynamic_cast<W*>(widget)) found.push_back(match);
  }
  return found;
}

}  // namespace tolv::app::testing
