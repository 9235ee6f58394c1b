#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace tolv::app {

// The shared look of the kit's text fields, drawn behind their contents: a
// chip-coloured rounded rectangle (radius 8) whose 1.5-point accent border,
// inside its edge, fades in over 0.12 s while the field has focus.
class WeFieldChrome : public QWidget {
 public:
  explicit WeFieldChrome(QWidget* parent = nullptr);

  void setChromeFocused(bool focused);
  bool isChromeFocused() const { return focused_; }
  // The border's opacity now, 0…1.
  qreal focusOpacity() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool focused_ = false;
  QVariantAnimation fade_;
};

}  // namespace tolv::app
