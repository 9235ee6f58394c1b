#pragma once

#include <QLabel>

#include "TolvType/Kit/ZaRI/shell_palette.h"
#include "TolvType/Kit/kit_accessibility.h"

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
  // A wrapping text that asks for the width of its longest line, so that a
  // layout wraps it only when it has less room than that (as a row's title).
  void setPrefersOneLine(bool prefers);
  // A wrapping text that shows at most `lines` lines, whole; what follows is
  // left out. 0 for no limit.
  void setMaximumLines(int lines);
  int maximumLines() const { return maximumLines_; }
  // Keeps the text to one line that may be narrower than the text, cut with
  // an ellipsis.
  void setElides(bool elides);
  bool elides() const { return elides_; }
  void setAccessibleHidden(bool hidden) { hidden_ = hidden; }
  // A static text unless told otherwise (a heading).
  void setAccessibleRole(QAccessible::Role role) { role_ = role; }
  // The colour the text is painted in now.
  QColor inkColor() const;
  QSize sizeHint() const override;
  // The height the wrapped text is painted in at `width`.
  int heightForWidth(int width) const override;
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
  bool prefersOneLine_ = false;
  int maximumLines_ = 0;
  QAccessible::Role role_ = QAccessible::StaticText;
};

}  // namespace tolv::app
