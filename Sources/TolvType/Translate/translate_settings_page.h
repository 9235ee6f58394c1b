#pragma once

#include <memory>

#include <QWidget>

#include "TolvType/Settings/hosted_page.h"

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

// The translate tab as the settings window hosts it: one translation model
// for the life of the settings model, not the translation window's, with
// which it shares only the history; a new page over it on every visit.
class TranslationSettingsTab final : public HostedPage {
 public:
  explicit TranslationSettingsTab(Context context);
  ~TranslationSettingsTab() override;

  // The factory the program hands to the settings model.
  static std::unique_ptr<HostedPage> make(Context context);

  TranslateModel& model() const { return *model_; }
  QWidget* makeView() override;

 private:
  std::unique_ptr<TranslateModel> model_;
};

}  // namespace tolv::app
