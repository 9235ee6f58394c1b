#pragma once

#include <optional>

#include <QRectF>
#include <QString>

class QWidget;

namespace tolv::app {

// Delayed hover tips for views that track the mouse themselves (the
// candidate view, status items, the Latin-mode indicator, the push-to-talk
// control). A request shows its tip through the shared presenter 0.4 s later;
// repeating the current request (same anchor, rectangle and text) while it
// waits or shows changes nothing, so callers may ask on every mouse move. A
// different request hides the shown tip at once and starts a new wait.
class WeHoverTip {
 public:
  static constexpr int kDelayMilliseconds = 400;

  // `rect` is in the anchor's coordinates; none stands for its whole area.
  static void show(const QString& text, QWidget* anchor, const std::optional<QRectF>& rect);
  // Withdraws the anchor's waiting request and hides its tip; a tip of
  // another anchor stays.
  static void hide(const QWidget* anchor);
  // Whether a request is waiting for its delay.
  static bool isWaiting();
};

}  // namespace tolv::app
