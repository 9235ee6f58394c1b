#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "TolvType/Kit/Dropdown/we_dropdown_item.h"
#include "TolvType/Kit/we_view_readers.h"

class QKeyEvent;

namespace tolv::app {

class KitWindowWatcher;
class WeDropdownSession;

// Where clicks in other applications come from, for the menus the
// input-method process opens over them: the process itself never sees such
// clicks. None is installed unless the process has a source.
class WeOutsideClickSource {
 public:
  virtual ~WeOutsideClickSource() = default;
  // Calls `onClick` for each mouse-down outside the process until `stop`.
  virtual void start(std::function<void()> onClick) = 0;
  virtual void stop() = 0;
};

// The one open dropdown list of the process. A caller hands over the entries,
// the current choice, an anchor and two handlers; the presenter shows the
// list in a borderless panel beside the anchor that never takes activation or
// the keyboard focus, routes the keys of the anchor's window to it and
// watches what must close it. At the end it always calls `onClose` first
// (whether focus should go back to the caller) and then, when a row was
// chosen, `onPick` with its index. Presenting a new list closes the open one.
//
// In application mode the list takes the keys of its window from the
// application's event stream and closes when the application is deactivated.
// In input-method mode (`imeMenu`) the controller routes keys through
// `handleKey`, clicks elsewhere close it through the outside-click source, and
// a click on the anchor button closes the list instead of opening it again.
//
// What closes an open list (restoring focus or not, with a pick or none):
// Return, keypad Enter or Space (yes, the highlighted row), a click on a row
// (yes, that row), Escape and Tab (yes, none; Tab still reaches the window), a
// mouse-down outside the list, a key in another window, a click in another
// application, the host window moving, resizing, minimising, losing
// activation, hiding or closing, the application losing activation
// (application mode), another list, the anchor button again (input-method
// mode) (all no, none), and `dismiss`. Main thread only.
class WeDropdownPresenter {
 public:
  using OnClose = std::function<void(bool restoreFocus)>;
  using OnPick = std::function<void(int index)>;

  static WeDropdownPresenter& shared();

  WeDropdownPresenter();
  ~WeDropdownPresenter();
  WeDropdownPresenter(const WeDropdownPresenter&) = delete;
  WeDropdownPresenter& operator=(const WeDropdownPresenter&) = delete;

  // Opens a list of `items` with `selectedIndex` checked, below `anchor` (or
  // above it when there is no room), at least `minWidth` wide (0: no bound).
  // Shows nothing, and calls neither handler, without items, for an anchor
  // that is gone or not shown, or without a screen; a list open before is
  // closed all the same.
  void present(std::vector<WeDropdownItem> items, std::optional<int> selectedIndex, WeAnchorHandle anchor,
               qreal minWidth, bool imeMenu, OnClose onClose, OnPick onPick);
  // Closes the open list; nothing when none is open or it is closing.
  void dismiss(bool restoreFocus);
  // Hands a key-down to the open list; true when the list consumed it.
  bool handleKey(const QKeyEvent& event);

  bool presentedForIME() const { return presentedForIME_; }
  // The anchor of the open list, none while closed.
  const std::optional<WeAnchorHandle>& anchor() const { return anchor_; }
  // The panel of the open list, none while closed.
  QWidget* panel() const { return panel_; }
  // The state of the open list, none while closed.
  WeDropdownSession* session() const { return session_.get(); }

  // The source of clicks in other applications for input-method menus; none
  // (the default) leaves those menus to the controller's own dismissal.
  void setOutsideClickSource(WeOutsideClickSource* source) { outsideClicks_ = source; }

 private:
  class EventMonitor;

  void closePanel(bool restoreFocus);
  void pickRow(const std::weak_ptr<WeDropdownSession>& session, int index);

  QPointer<QWidget> panel_;
  QPointer<QWidget> host_;
  std::optional<WeAnchorHandle> anchor_;
  std::shared_ptr<WeDropdownSession> session_;
  OnPick onPick_;
  OnClose onClose_;
  bool presentedForIME_ = false;
  std::unique_ptr<EventMonitor> monitor_;
  std::unique_ptr<KitWindowWatcher> observer_;
  QMetaObject::Connection applicationState_;
  WeOutsideClickSource* outsideClicks_ = nullptr;
  bool outsideClicksStarted_ = false;
};

}  // namespace tolv::app
