#pragma once

#include <QLabel>

#include "TolvType/Kit/kit_accessibility.h"
#include "TolvType/Kit/ZaRI/shell_palette.h"

namespace tolv::app {

// A text of the kit in one palette colour, taken from the current theme each
// time it is painted. Wraps when asked to; can be hidden from assistive
// technologies (placeholders).
class WeText final : public QLabel, public KitAccessible {
 public:
  using Ink = ZaRI::DynamicColor ZaRI::ShellPalette::*;

  WeText(const QString& text, const QFont& font, Ink ink, QWidget* parent = nullptr);

  void setInk(Ink ink);
  void setWraps(bool wraps);
  // Keeps the text to one line that may be narrower than the text, cut with
  // an ellipsis.
  void setElides(bool elides);
  void setAccessibleHidden(bool hidden) { hidden_ = hidden; }
  // A static text unless told otherwise (a heading).
  void setAccessibleRole(QAccessible::Role role) { role_ = role; }
  // The colour the text is painted in now.
  QColor inkColor() const;
  QSize minimumSizeHint() const override;

  QAccessible::Role accessibleRole() const override { return role_; }
  QString accessibleTitle() const override { return text(); }
  bool isAccessibleHidden() const override { return hidden_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Ink ink_;
  bool hidden_ = false;
  bool elides_ = false;
  QAccessible::Role role_ = QAccessible::StaticText;
};

}  // namespace tolv::app
