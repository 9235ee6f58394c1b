#pragma once

#include <vector>

#include <QString>
#include <QWidget>

namespace tolv::app::testing {

// The kit's widgets declare no meta-object of their own, so they are told
// apart by their C++ type.
template <class W>
std::vector<W*> findAll(const QWidget& root) {
  std::vector<W*> found;
  for (QWidget* widget : root.findChildren<QWidget*>())
    if (auto* typed = dynamic_cast<W*>(widget)) found.push_back(typed);
  return found;
}

template <class W>
W* findTitled(const QWidget& root, const QString& title) {
  for (W* widget : findAll<W>(root))
    if (widget->accessibleTitle() == title) return widget;
  return nullptr;
}

}  // namespace tolv::app::testing
