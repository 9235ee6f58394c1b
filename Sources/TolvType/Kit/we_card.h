#pragma once

#include <QWidget>

namespace tolv::app {

// A rounded (radius 10) card-coloured container stacking a group of rows
// without gaps; it adds no padding, outline or shadow of its own.
class WeCard : public QWidget {
 public:
  explicit WeCard(QWidget* parent = nullptr);

  void add(QWidget* content);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tolv::app
