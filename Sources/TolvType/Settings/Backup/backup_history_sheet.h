#pragma once

#include <string_view>

#include <QString>
#include <QWidget>

namespace tolv::app {

class BackupTabModel;

// The sheet of a language's backup versions: the title, the versions with
// their time and size in a scrolling list (or a loading or empty line), and
// a Close button bound to Escape. It shows the model's `historySheet` and
// `history` and follows every change of the model.
class BackupHistorySheet final : public QWidget {
 public:
  static constexpr int kWidth = 400;
  static constexpr int kListMinHeight = 120;
  static constexpr int kListMaxHeight = 240;

  // The model must outlive the sheet.
  explicit BackupHistorySheet(BackupTabModel& model, QWidget* parent = nullptr);

  // A version's time: the first 16 characters of the service's time text
  // with "T" as a space, "—" when it gave none.
  static QString timeText(std::string_view createdAt);

 private:
  void rebuild();

  BackupTabModel& model_;
  QWidget* content_ = nullptr;
};

}  // namespace tolv::app
