#pragma once

#include <cstdint>

#include <QString>

#include "TolvType/Kit/Sheets/we_model_sheet.h"

namespace tolv::app {

class CrossDeviceModel;

// The sheet that shows the device pairing code large and selectable, how many
// minutes it stays valid, and a Close button bound to Escape. It has no
// countdown: the code stays until the sheet closes.
class PairingCodeSheet final : public WeModelSheet {
 public:
  static constexpr int kWidth = 320;

  // The model must outlive the sheet.
  explicit PairingCodeSheet(CrossDeviceModel& model, QWidget* parent = nullptr);

  // The explanation with the validity in whole minutes (90 s is 1 minute).
  static QString explanation(std::int64_t validSeconds);

 private:
  void fill(QVBoxLayout& column, QWidget& content) override;

  CrossDeviceModel& model_;
};

}  // namespace tolv::app
