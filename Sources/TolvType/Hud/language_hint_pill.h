#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QString>
#include <QWidget>

#include "TolvType/Kit/kit_symbols.h"

namespace tolv::app {

class HudText;

// The hint pill: an optional symbol in the theme's accent colour, 8 points
// before the hint's text, on the HUD material, `language.inset` from either
// edge; the content is centred when the pill is wider than it, and mirrored
// (the symbol on the right) in a right-to-left interface. One
// accessibility element labelled with the text.
class LanguageHintPill final : public QWidget {
 public:
  explicit LanguageHintPill(QWidget* parent = nullptr);

  // Lays out a new hint.
  void setHint(std::string text, std::optional<KitSymbol> symbol);
  const std::string& text() const { return text_; }
  std::optional<KitSymbol> symbol() const { return symbol_; }
  HudText& textView() const { return *textView_; }

  // The width the content needs, in points, before any clamping.
  qreal fittingWidth() const;
  // The height: for traditional Mongolian the measured text height plus 20,
  // else the style's `language.height`.
  qreal fittingHeight() const;
  // Where the symbol is drawn in the pill's present size; empty without one.
  QRectF symbolBox() const;

  // The desktop's wish for less transparency, read at each paint.
  std::function<bool()> reduceTransparency = [] { return false; };

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  // A box laid out from the left, moved to its place from the right when the
  // pill runs right to left.
  QRectF mirrored(const QRectF& box) const;

  std::string text_;
  std::optional<KitSymbol> symbol_;
  HudText* textView_ = nullptr;
};

}  // namespace tolv::app
