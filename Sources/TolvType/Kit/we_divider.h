#pragma once

#include <QWidget>

namespace tolv::app {

// The hairline between two rows of a card: 1 point high, from 16 points in
// (where a row's content starts) to the card's trailing edge.
class WeDivider final : public QWidget {
 public:
  explicit WeDivider(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tolv::app
