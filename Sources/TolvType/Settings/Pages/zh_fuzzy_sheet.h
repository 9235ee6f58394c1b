#pragma once

#include <QWidget>

namespace tolv::app {

class SettingsModel;
class WeCheckBox;

// The sheet of the Chinese fuzzy pinyin pairs: one check box per pair, three
// to a row, each turning its own bit of the model's fuzzy mask on or off and
// leaving every other bit as it is; then Close. Every toggle is stored at
// once.
class ZhFuzzySheet final : public QWidget {
 public:
  static constexpr int kWidth = 420;

  explicit ZhFuzzySheet(SettingsModel& model, QWidget* parent = nullptr);

  // The check boxes in pair order.
  const std::vector<WeCheckBox*>& toggles() const { return toggles_; }

 private:
  std::vector<WeCheckBox*> toggles_;
};

}  // namespace tolv::app
