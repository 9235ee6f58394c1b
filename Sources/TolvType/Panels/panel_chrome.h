#pragma once

#include <functional>
#include <string>

#include <QAbstractButton>
#include <QWidget>

#include "TolvType/Kit/kit_symbols.h"

namespace tolv::app {

class WeText;

// Which palette colour a panel's card is filled with.
enum class PanelSurface { card, content };

// A round icon button for panel title bars: a kit symbol at 11 points in a
// 24-point circle that fills with the chip colour while hovered. Its label is
// the hover tip and what assistive technologies read.
class PanelIconButton final : public QAbstractButton {
 public:
  PanelIconButton(KitSymbol symbol, const QString& label, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {24, 24}; }
  KitSymbol symbol() const { return symbol_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& position) const override;

 private:
  KitSymbol symbol_;
};

// A one-point separator line in the hairline colour, as long as its place.
class PanelHairline final : public QWidget {
 public:
  explicit PanelHairline(Qt::Orientation axis, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The frame of tool windows: a 40-point title bar (the title, an optional
// accessory and the close button; pressing it elsewhere moves the window)
// above the content, on a card with continuous corners of radius 12 and a
// one-point border drawn over the content, which the corners clip. Laid out
// right to left in a right-to-left interface. Colours are read anew at each
// paint, the title when the interface language changes.
class PanelChrome final : public QWidget {
 public:
  // Takes `accessory` (may be null) and `content`.
  PanelChrome(std::string titleKey, PanelSurface surface, std::function<void()> onClose, QWidget* accessory,
              QWidget* content, QWidget* parent = nullptr);

  QString title() const;
  WeText* titleText() const { return titleText_; }
  PanelIconButton* closeButton() const { return closeButton_; }
  QWidget* content() const { return content_; }

  static constexpr int kTitleBarHeight = 40;
  static constexpr qreal kCornerRadius = 12;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::string titleKey_;
  PanelSurface surface_;
  WeText* titleText_;
  PanelIconButton* closeButton_;
  QWidget* content_;
  QWidget* edge_;
};

struct PanelChromeMetrics {
  // Redraws `window` on the next turn of the main queue, once its new size
  // or content is laid out, so that its see-through corners and shadow
  // follow the rounded card. Nothing once the window is gone.
  static void refreshShadow(QWidget& window);
};

}  // namespace tolv::app
