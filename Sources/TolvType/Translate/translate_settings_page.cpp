/*
 * Shows the translation view as a settings tab and ties the model's activity to the page's
 * visibility. The tab owns the model and each page only borrows it, so a page has to be gone
 * before its tab: even the page's destructor may still call the model. Show and hide events meet
 * in one flag, onScreen_, which pairs the wake-up of a visit with a single leave().
 */
#include "TolvType/Translate/translate_settings_page.h"

#include <utility>

#include <QShowEvent>
#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/we_card.h"
#include "TolvType/Kit/we_page.h"
#include "TolvType/Translate/translate_model.h"
#include "TolvType/Translate/translate_view.h"

namespace tolv::app {

TranslationSettingsPage::TranslationSettingsPage(TranslateModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      page_(new WePage(QString::fromStdString(core::L10n::t("translate.title")))),
      view_(new TranslateView(model, false)) {
  auto* card = new WeCard;
  auto* padded = new QWidget;
  auto* inside = new QVBoxLayout(padded);
  inside->setContentsMargins(0, 12, 0, 0);
  // The view was made without a parent; adding it to this layout makes it a child of the padded
  // widget.
  inside->addWidget(view_);
  view_->setMinimumHeight(kViewMinimumHeight);
  card->add(padded);
  page_->add(card);
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(page_);
}

TranslationSettingsPage::~TranslationSettingsPage() {
  // A page replaced by another tab may go without being hidden first.
  if (onScreen_) leave();
}

void TranslationSettingsPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window coming back from the system's minimising is no new visit.
  if (event->spontaneous() || onScreen_) return;
  // Set before the model is called, so a further show event during the visit does not prepare the
  // model again.
  onScreen_ = true;
  model_.prepareForShow();
}

void TranslationSettingsPage::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Minimising sends a spontaneous hide, so a recording or translation goes on behind a minimised
  // window.
  if (event->spontaneous() || !onScreen_) return;
  leave();
}

void TranslationSettingsPage::leave() {
  // Cleared first, so the destructor does not leave a second time after a normal hide.
  onScreen_ = false;
  model_.stopRecording(false);
  model_.cancelTranslation();
}

TranslationSettingsTab::TranslationSettingsTab(Context context) {
  TranslateModel::Environment environment;
  environment.mainQueue = context.mainQueue;
  environment.settings = std::move(context.settings);
  model_ = std::make_unique<TranslateModel>(std::move(context.sessionState), std::move(environment));
}

TranslationSettingsTab::~TranslationSettingsTab() = default;

std::unique_ptr<HostedPage> TranslationSettingsTab::make(Context context) {
  return std::make_unique<TranslationSettingsTab>(std::move(context));
}

QWidget* TranslationSettingsTab::makeView() { return new TranslationSettingsPage(*model_); }

}  // namespace tolv::app
