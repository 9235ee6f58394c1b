#pragma once

#include <QWidget>

namespace tolv::app {

class WeInfoTip;
class WeText;

// The small grey label above a group of rows, with an info tip when `tip` is
// not empty. Always in the 12-point system font.
class WeGroupLabel final : public QWidget {
 public:
  explicit WeGroupLabel(const QString& text, const QString& tip = {}, QWidget* parent = nullptr);

  WeText* label() const { return label_; }
  WeInfoTip* infoTip() const { return infoTip_; }

 private:
  WeText* label_;
  WeInfoTip* infoTip_ = nullptr;
};

}  // namespace tolv::app
