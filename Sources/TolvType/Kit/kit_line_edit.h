#pragma once

#include <QLineEdit>

namespace tolv::app {

// A borderless, transparent line edit for the kit's fields, whose text takes
// the theme's primary colour at each paint.
class KitLineEdit final : public QLineEdit {
 public:
  explicit KitLineEdit(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tolv::app
