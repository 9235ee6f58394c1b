#pragma once

#include <QWidget>

class QVBoxLayout;

namespace tolv::app {

class WeButton;

// The frame of a sheet that shows the state of a model: a fixed width and a
// content column, padded 20 points with 12 between its pieces, that `fill`
// builds anew at every change, so the sheet never shows a stale value.
class WeModelSheet : public QWidget {
 public:
  static constexpr int kPadding = 20;
  static constexpr int kSpacing = 12;

 protected:
  WeModelSheet(int width, QWidget* parent);

  // Builds the content again; the subclass calls it once it is constructed
  // and after each change of its model.
  void rebuild();
  // Adds the pieces of the content to `column`, which `content` holds.
  virtual void fill(QVBoxLayout& column, QWidget& content) = 0;
  // The sheet's Close button in `content`, bound to Escape.
  WeButton* closeButton(QWidget& content);

 private:
  QWidget* content_ = nullptr;
};

}  // namespace tolv::app
