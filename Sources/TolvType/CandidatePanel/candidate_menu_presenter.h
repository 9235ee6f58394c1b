#pragma once

#include <functional>

#include <QString>

#include "TolvType/Kit/we_view_readers.h"

class QWidget;

namespace tolv::app {

// Where the candidate view opens its menu of one item (stop suggesting a
// learned candidate). The process installs the shared dropdown presenter in
// input-method mode; without one installed, a right click opens nothing.
// Main thread only.
class CandidateMenuPresenter {
 public:
  virtual ~CandidateMenuPresenter() = default;

  // Opens the menu with one item titled `title` at `anchor`, without
  // activating the application and without a selected row. `onPick` runs
  // when the item is picked, after the menu has closed.
  virtual void present(const QString& title, const WeAnchorHandle& anchor, std::function<void()> onPick) = 0;
  // Closes the menu, without restoring focus, when it is anchored on `view`.
  virtual void dismiss(const QWidget* view) = 0;

  // The presenter in use, none before one is installed.
  static CandidateMenuPresenter* current();
  // Makes `presenter` (none: no menu) the one in use; returns the one before.
  static CandidateMenuPresenter* install(CandidateMenuPresenter* presenter);
};

}  // namespace tolv::app
