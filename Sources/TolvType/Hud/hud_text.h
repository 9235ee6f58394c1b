#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QWidget>

namespace tolv::app {

// A HUD's text, semibold in the app theme's primary text colour: one line,
// cut off at the view's width; traditional Mongolian is laid out in vertical
// columns of at least 92 points, as many as its words need, left to right.
class HudText final : public QWidget {
 public:
  HudText(std::string text, qreal fontSize, QWidget* parent = nullptr);

  // Whether the text holds a letter of traditional Mongolian (U+1800–U+18AF
  // or U+11660–U+1167F).
  static bool isTraditionalMongolian(std::string_view text);

  const std::string& text() const { return text_; }
  // For traditional Mongolian: (fontSize + 12) × columns − 4 by the column
  // length + 6; otherwise the one line's size.
  QSizeF measuredSize() const { return measured_; }
  // The column length and the columns of traditional Mongolian text.
  qreal columnHeight() const { return columnHeight_; }
  const std::vector<std::string>& columns() const { return columns_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string text_;
  qreal fontSize_;
  qreal columnHeight_ = 0;
  std::vector<std::string> columns_;
  QSizeF measured_;
};

}  // namespace tolv::app
