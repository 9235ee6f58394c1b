#pragma once

#include <QWidget>

namespace tolv::app {

// An invisible widget inside the content of a scroll area that gives the
// area the kit's thin scrollers: whenever it is shown or moved to another
// parent it schedules, for a later turn of the main queue, `install()`.
class WeScrollChrome final : public QWidget {
 public:
  explicit WeScrollChrome(QWidget* content);

  // Replaces each scroller the enclosing scroll area shows (its policy is not
  // "always off") with a WeTextScroller unless it is one already. Nothing
  // outside a scroll area.
  void install();

 protected:
  bool event(QEvent* event) override;

 private:
  void scheduleInstall();
};

// Places a WeScrollChrome in `content`, the widget a scroll area scrolls.
WeScrollChrome* weScrollChrome(QWidget* content);

}  // namespace tolv::app
