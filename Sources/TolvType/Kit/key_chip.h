#pragma once

#include <QWidget>

#include "TolvType/Kit/kit_accessibility.h"

namespace tolv::app {

// A read-only chip that shows the text of a key or shortcut.
class KeyChip final : public QWidget, public KitAccessible {
 public:
  explicit KeyChip(QString text, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  const QString& text() const { return text_; }

  QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
  QString accessibleTitle() const override { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QString text_;
};

}  // namespace tolv::app
