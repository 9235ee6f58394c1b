#pragma once

#include <functional>

class QWidget;

namespace tolv::app {

class WeSheetCenter;

// The sheet center of the views in `view`'s subtree: the one a host put
// there, the one of the sheet that holds the view, else the shared one.
WeSheetCenter& weSheetCenter(const QWidget* view);
// Makes `center` the one of `subtree` and everything inside it. The center
// must outlive the subtree.
void setWeSheetCenter(QWidget* subtree, WeSheetCenter& center);

// The close action of the sheet that holds a view.
struct WeSheetDismissAction {
  std::function<void()> action;
  // Whether the view is inside a sheet at all; outside, the action does
  // nothing.
  bool isAvailable = false;

  void operator()() const {
    if (action) action();
  }
};

// The close action for `view`: it tells the presenter of the sheet its
// center shows at the moment it runs and removes that sheet.
WeSheetDismissAction weSheetDismiss(const QWidget* view);

}  // namespace tolv::app
