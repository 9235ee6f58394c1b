#pragma once

#include <optional>
#include <utility>

#include <QFont>
#include <QString>
#include <QWidget>

#include "TolvType/Kit/ZaRI/shell_palette.h"

namespace tolv::app {

class MongolColumnCarets;

// Draws one column of traditional Mongolian: the text laid out as one line
// and turned a quarter clockwise, so that it runs down from 3 points below
// the top edge with the tops of the letters facing right, centred across the
// widget. The colour is taken from the current theme and resolved for the
// appearance at each paint. Draws
// nothing but the text and the highlight of a selected range; takes no
// input.
class MongolGlyphColumn final : public QWidget {
 public:
  // The distance from the top edge to the start of the text.
  static constexpr qreal kTopInset = 3;

  using Ink = ZaRI::DynamicColor ZaRI::ShellPalette::*;

  MongolGlyphColumn(QString text, QFont font, Ink ink, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  const QFont& font() const { return font_; }
  // The colour the text is painted in now.
  QColor inkColor() const;

  // Highlights [first, last) of the text (UTF-16 units); none clears it.
  void setSelectedRange(std::optional<std::pair<int, int>> range);
  std::optional<std::pair<int, int>> selectedRange() const { return selected_; }
  // The caret positions of the text as drawn, made from a fresh layout.
  MongolColumnCarets carets() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QFont font_;
  Ink ink_;
  std::optional<std::pair<int, int>> selected_;
};

}  // namespace tolv::app
