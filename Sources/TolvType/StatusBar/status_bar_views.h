#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

#include "TolvType/Kit/ZaRI/shell_palette.h"

namespace tolv::app {

// The floating status bar's window: frameless, above other windows, on no
// taskbar, and never active nor focused, so that pressing the bar or its
// buttons leaves the keyboard with the application the user types in.
// `onMove` hears every move of the window, the bar's own and the user's.
class StatusBarPanel final : public QWidget {
 public:
  StatusBarPanel();

  std::function<void()> onMove;

 protected:
  void moveEvent(QMoveEvent* event) override;
};

// The bar's surface: reports the pointer entering and leaving it and turns
// a left press into a drag of its window. It paints the chrome it is given:
// a rounded surface with a one-point border and, with a backdrop, the picture
// stretched over it.
class StatusBarContainer : public QWidget {
 public:
  struct Chrome {
    QColor background;
    QColor border;
    std::optional<QImage> image;
    qreal cornerRadius = 0;
  };

  explicit StatusBarContainer(QWidget* parent = nullptr);

  std::function<void(bool inside)> onHover;
  std::function<void()> onDrag;

  void setChrome(Chrome chrome);
  const std::optional<Chrome>& chrome() const { return chrome_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<Chrome> chrome_;
  // Where the window was grabbed, while this view moves it itself (a window
  // system that cannot move it).
  std::optional<QPointF> grab_;
};

// The grip at the bar's end: six dots in the secondary text colour, under an
// open-hand cursor; pressing it drags the bar as the surface does.
class StatusBarDragHandle final : public StatusBarContainer {
 public:
  explicit StatusBarDragHandle(QWidget* parent = nullptr);

  // The dots' colour, from the theme's palette.
  std::optional<ZaRI::DynamicColor> dotColor;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The veil over a backdrop picture, with a one-point highlight along the top
// edge. It takes no clicks: they reach the surface beneath.
class StatusBarTintView final : public QWidget {
 public:
  explicit StatusBarTintView(QWidget* parent = nullptr);

  void setColors(QColor tint, QColor highlight, qreal cornerRadius);
  QColor tint() const { return tint_; }
  QColor highlight() const { return highlight_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor tint_;
  QColor highlight_;
  qreal cornerRadius_ = 0;
};

// A bar button: it acts on the first click although its window is never
// active, fills a pill behind itself while hovered or pressed, can carry a
// coloured pill of its own (the punctuation state), and shows its tip in the
// kit's hover bubble. Image and title are drawn side by side, centred.
class FirstMouseButton final : public QAbstractButton {
 public:
  // Draws the button's image into a box in a colour.
  using ImagePainter = std::function<void(QPainter& painter, const QRectF& box, const QColor& color)>;

  explicit FirstMouseButton(QWidget* parent = nullptr);

  std::function<void(bool focused)> onFocus;
  bool isHovering = false;
  std::optional<QString> tipText;
  std::optional<ZaRI::DynamicColor> pillColor;
  qreal pillInsetX = 5;
  qreal pillHeight = 22;
  qreal pillRadius = 6;
  // The theme's fills behind a hovered and a pressed button.
  std::optional<ZaRI::DynamicColor> hoverFill;
  std::optional<ZaRI::DynamicColor> pressedFill;

  void setImage(ImagePainter painter, qreal side);
  bool hasImage() const { return static_cast<bool>(image_); }
  // The colour of the image and of the title.
  void setContentTint(ZaRI::DynamicColor color);
  const std::optional<ZaRI::DynamicColor>& contentTint() const { return tint_; }
  // Raises the title by this many points.
  void setBaselineOffset(qreal offset);
  // The title's width in the button's font.
  qreal titleWidth() const;
  // Image, gap and title side by side.
  qreal intrinsicContentWidth() const;
  // The content tint for the window's appearance.
  QColor resolvedTint() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  ImagePainter image_;
  qreal imageSide_ = 0;
  std::optional<ZaRI::DynamicColor> tint_;
  qreal baselineOffset_ = 0;
};

// The emoji button's face: a circle with eyes and a smile on a 20-point
// square, in the given colour.
void paintEmojiIcon(QPainter& painter, const QRectF& box, const QColor& color);

}  // namespace tolv::app
