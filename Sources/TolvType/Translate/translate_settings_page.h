#pragma once

#include <QWidget>

namespace tolv::app {

class TranslateModel;
class TranslateView;
class WePage;

// The settings window's translate tab: the translation view in a card,
// without insertion into another application. The page wakes the model when
// it comes on screen and, when it leaves, drops a running recording without
// its text and abandons the current translation; the model keeps everything
// else for the next visit.
class TranslationSettingsPage final : public QWidget {
 public:
  static constexpr int kViewMinimumHeight = 465;

  explicit TranslationSettingsPage(TranslateModel& model, QWidget* parent = nullptr);
  ~TranslationSettingsPage() override;

  TranslateModel& model() const { return model_; }
  WePage* page() const { return page_; }
  TranslateView* view() const { return view_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void leave();

  bool onScreen_ = false;
  TranslateModel& model_;
  WePage* page_;
  TranslateView* view_;
};

}  // namespace tolv::app
