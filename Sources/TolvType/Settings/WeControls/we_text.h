#pragma once

#include <QLabel>

#include "TolvType/Settings/WeControls/kit_accessibility.h"
#include "TolvType/Settings/ZaRI/shell_palette.h"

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
  void setAccessibleHidden(bool hidden) { hidden_ = hidden; }
  // The colour the text is painted in now.
  QColor inkColor() const;

  QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
  QString accessibleTitle() const override { return text(); }
  bool isAccessibleHidden() const override { return hidden_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Ink ink_;
  bool hidden_ = false;
};

}  // namespace tolv::app
