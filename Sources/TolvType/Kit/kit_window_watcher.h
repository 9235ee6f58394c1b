#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tolv::app {

// Calls back when a window moves, resizes, is minimised, loses activation,
// hides or closes: the changes that end whatever floats over it (a tip, a
// menu). Watches one window at a time, from `start` to `stop`.
class KitWindowWatcher final : public QObject {
 public:
  explicit KitWindowWatcher(std::function<void()> onChange);

  void start(QWidget* window);
  void stop();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> onChange_;
  QPointer<QWidget> window_;
};

}  // namespace tolv::app
