#pragma once

#include <QString>
#include <QWidget>

#include "TolvType/Kit/kit_accessibility.h"

namespace tolv::app {

// The body of a tip: the text in its script's font at 12.5 points, wrapped
// at `textWidth`, on a card-coloured rounded rectangle with a thin border;
// right to left under a right-to-left interface language. Hidden from
// assistive technologies (the anchor carries the text).
class WeTipBubble final : public QWidget, public KitAccessible {
 public:
  WeTipBubble(QString text, qreal textWidth, QWidget* parent = nullptr);

  // The font the text is measured and drawn in.
  static QFont font(const QString& text);
  // The text's width unwrapped, in the tip's font.
  static qreal measuredWidth(const QString& text);

  QSize sizeHint() const override;
  const QString& text() const { return text_; }
  qreal textWidth() const { return textWidth_; }

  QAccessible::Role accessibleRole() const override { return QAccessible::ToolTip; }
  QString accessibleTitle() const override { return text_; }
  bool isAccessibleHidden() const override { return true; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSizeF textSize() const;

  QString text_;
  qreal textWidth_;
};

}  // namespace tolv::app
