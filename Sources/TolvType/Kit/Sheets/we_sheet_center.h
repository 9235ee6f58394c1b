#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include "TolvType/Kit/we_binding.h"

namespace tolv::app {

// Holds the one in-window sheet shown at a time for the layers bound to it,
// with the Escape key that closes it. Presenting replaces the sheet shown,
// telling its presenter unless the id is the same; dismissing removes a sheet
// by id without telling anyone. While a sheet is shown, Escape in the window
// that shows it (Shift allowed; not with Ctrl, Alt or Meta) tells its
// presenter and removes it, unless a dropdown list is open (the key closes
// that first) or the focused editor holds marked text (the key cancels the
// composition first). Main thread only.
class WeSheetCenter final : public QObject {
 public:
  struct Entry {
    QUuid id;
    // The sheet's view. Until a layer shows it the center owns it; the layer
    // then owns it for as long as it shows it.
    QPointer<QWidget> content;
    std::function<void()> onDismiss;
  };

  // The process's center, the one views use unless given another.
  static WeSheetCenter& shared();

  WeSheetCenter();
  ~WeSheetCenter() override;

  // Shows `content` (taking it over) as the sheet `id`. A different sheet
  // shown before is told through its `onDismiss`, after the new one is in
  // place.
  void present(const QUuid& id, QWidget* content, std::function<void()> onDismiss);
  // Removes the sheet `id` if it is the one shown; its `onDismiss` is not
  // called.
  void dismiss(const QUuid& id);
  // Tells the sheet shown that it is closed, then removes it (Escape and the
  // sheet's own close action).
  void close();

  const std::optional<Entry>& entry() const { return entry_; }
  // The window in which a layer shows this center's sheet; none while none
  // does.
  QWidget* hostWindow() const { return hostWindow_; }
  void setHostWindow(QWidget* window) { hostWindow_ = window; }
  bool monitorsKeys() const { return monitoring_; }

  // Calls `onChange` after every change of the entry while `context` lives.
  void observe(QObject* context, std::function<void()> onChange);

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  void setEntry(std::optional<Entry> entry);
  void startMonitor();
  void stopMonitor();

  std::optional<Entry> entry_;
  QPointer<QWidget> hostWindow_;
  bool monitoring_ = false;
  WeState<int> changes_{0};
};

}  // namespace tolv::app
