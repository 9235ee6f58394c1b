#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QWidget>

namespace tolv::app {

class UpdatePromptModel;
class WeButton;
class WeProgressBar;

// The content of the update prompt, 420 × 220 points: per phase a title or
// status line, the release notes or a progress bar, and a row of a
// secondary and a primary button (none while extracting or installing).
// Redrawn whenever the model's phase changes.
class UpdatePromptView final : public QWidget {
 public:
  static constexpr QSize kSize{420, 220};

  explicit UpdatePromptView(UpdatePromptModel& model, QWidget* parent = nullptr);
  ~UpdatePromptView() override;

  // What the present phase shows.
  const QString& headline() const { return headline_; }
  const QString& notes() const { return notes_; }
  WeButton* primaryButton() const { return primary_; }
  WeButton* secondaryButton() const { return secondary_; }
  WeProgressBar* progressBar() const { return progress_; }
  // The bar's value and total; an indeterminate bar below a total of 1.
  std::int64_t progressValue() const { return progressValue_; }
  std::int64_t progressTotal() const { return progressTotal_; }
  bool progressIsIndeterminate() const { return progress_ != nullptr && progressTotal_ < 1; }

 private:
  void rebuild();

  UpdatePromptModel& model_;
  QString headline_;
  QString notes_;
  WeButton* primary_ = nullptr;
  WeButton* secondary_ = nullptr;
  WeProgressBar* progress_ = nullptr;
  std::int64_t progressValue_ = 0;
  std::int64_t progressTotal_ = 0;
};

}  // namespace tolv::app
