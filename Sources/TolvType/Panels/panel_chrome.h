#pragma once

#include <functional>
#include <string>

#include <QAbstractButton>
#include <QWidget>

class QKeyEvent;

namespace tolv::app {

// Which palette colour a panel's card is filled with.
enum class PanelSurface { card, content };

// A round icon button for panel title bars: a kit symbol at 11 points in a
// 24-point circle that fills with the chip colour while hovered. Its label is
// the hover tip and what assistive technologies read.
class PanelIconButton final : public QAbstractButton {
 public:
  PanelIconButton(QString symbolName, const QString& label, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {24, 24}; }
  const QString& symbolName() const { return symbolName_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& position) const override;

 private:
  QString symbolName_;
};

// The frame of tool windows: a 40-point title bar (the title, an optional
// accessory and the close button; pressing it elsewhere moves the window)
// above the content, on a card with continuous corners of radius 12 and a
// one-point border, laid out right to left in a right-to-left interface.
// Colours and the title are read anew at each paint.
class PanelChrome final : public QWidget {
 public:
  // Takes `accessory` (may be null) and `content`.
  PanelChrome(std::string titleKey, PanelSurface surface, std::function<void()> onClose, QWidget* accessory,
              QWidget* content, QWidget* parent = nullptr);

  QString title() const;
  PanelIconButton* closeButton() const { return closeButton_; }
  QWidget* content() const { return content_; }

  static constexpr int kTitleBarHeight = 40;
  static constexpr qreal kCornerRadius = 12;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  std::string titleKey_;
  PanelSurface surface_;
  PanelIconButton* closeButton_;
  QWidget* content_;
};

// What closes a tool window from the keyboard besides Escape: the primary
// shortcut modifier alone with the key that types "w", or, while a layout of
// another script is active, with the key at the W position.
struct PanelChromeMetrics {
  static bool isCloseShortcut(const QKeyEvent& event);
};

}  // namespace tolv::app
