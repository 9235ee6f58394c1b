#pragma once

#include <functional>

#include <QWidget>

namespace tolv::app {

class UpdatePromptModel;
class UpdatePromptView;

// The prompt's window: a borderless card with the program's name and a
// close button above the prompt's content, 420 × 260 points.
class UpdatePromptWindow final : public QWidget {
 public:
  static constexpr QSize kSize{420, 260};

  // `onClose` runs when the close button is pressed.
  UpdatePromptWindow(UpdatePromptModel& model, std::function<void()> onClose);

  UpdatePromptView& view() const { return *view_; }
  QWidget& closeButton() const { return *closeButton_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  UpdatePromptView* view_;
  QWidget* closeButton_;
};

}  // namespace tolv::app
