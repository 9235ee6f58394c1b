#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace tolv::app {

class KitWindowWatcher;

// The one tooltip of the process: a small frameless panel at tooltip level,
// a child of the anchor's window, that never takes the mouse, the keyboard
// focus or activation. It hides itself on a left click outside the anchor, a
// right click, a wheel event or Escape anywhere in the application (without
// swallowing the event), and when the anchor's window moves, resizes, is
// minimised, deactivated, hidden or closed. Main thread only; the presenter holds its
// anchor and window weakly.
class WeTipPresenter {
 public:
  static WeTipPresenter& shared();

  WeTipPresenter();
  ~WeTipPresenter();
  WeTipPresenter(const WeTipPresenter&) = delete;
  WeTipPresenter& operator=(const WeTipPresenter&) = delete;

  // Shows `text` at once at `rect` of `anchor` (in the anchor's coordinates;
  // its whole area when none). Nothing happens for an empty text or an
  // anchor whose window is not shown; a tip already shown for this anchor
  // keeps its text and place. Any other tip is hidden first.
  void show(const QString& text, QWidget* anchor, const std::optional<QRectF>& rect);
  // Hides the tip; with an anchor, only the tip of that anchor.
  void hide(const QWidget* anchor = nullptr);

  // The panel of the tip shown, none while idle.
  QWidget* panel() const { return panel_; }
  QWidget* anchor() const { return anchor_; }
  bool isShowing(const QWidget* anchor) const;

 private:
  class EventMonitor;

  QPointer<QWidget> panel_;
  QPointer<QWidget> anchor_;
  QPointer<QWidget> host_;
  std::unique_ptr<EventMonitor> monitor_;
  std::unique_ptr<KitWindowWatcher> observer_;
};

// The window a tip of `anchor` can be shown for: the anchor's window while
// the anchor is shown in it, else none.
QWidget* tipWindowOf(const QWidget* anchor);

}  // namespace tolv::app
