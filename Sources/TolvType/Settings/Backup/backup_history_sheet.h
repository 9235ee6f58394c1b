#pragma once

#include "TolvType/Kit/Sheets/we_model_sheet.h"

namespace tolv::app {

class BackupTabModel;

// The sheet of a language's backup versions: the title, the versions with
// their time and size in a scrolling list (or a loading or empty line), and
// a Close button bound to Escape. It shows the model's `historySheet` and
// `history` and follows every change of the model.
class BackupHistorySheet final : public WeModelSheet {
 public:
  static constexpr int kWidth = 400;
  static constexpr int kListMinHeight = 120;
  static constexpr int kListMaxHeight = 240;

  // The model must outlive the sheet.
  explicit BackupHistorySheet(BackupTabModel& model, QWidget* parent = nullptr);

 private:
  void fill(QVBoxLayout& column, QWidget& content) override;

  BackupTabModel& model_;
};

}  // namespace tolv::app
