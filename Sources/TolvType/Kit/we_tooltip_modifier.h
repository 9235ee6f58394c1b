#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace tolv::app {

// Gives any widget a hover and focus tip: the tip shows 0.4 s after the
// pointer enters (through WeHoverTip), at once when the widget gains focus,
// and hides when the pointer leaves an unfocused widget, when focus leaves
// (even under the pointer) and when the widget is hidden. The text becomes
// the widget's accessible description. Lives as long as the widget.
class WeTooltipModifier final : public QObject {
 public:
  // Attaches a tip with `text` to `view`; the modifier is a child of `view`.
  static WeTooltipModifier* apply(QWidget* view, const QString& text);

  const QString& text() const { return text_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WeTooltipModifier(QWidget* view, QString text);

  QPointer<QWidget> view_;
  QString text_;
};

}  // namespace tolv::app
