/*
 * Keeps the settings window's content in step with the model. Each model change reaches follow(),
 * which compares what was built with what the model now says, and then queues a full rebuild,
 * swaps just the page, or does nothing. rebuild() makes a new sidebar and calls showPage(), which
 * gets the page from makePage(). Old widgets are hidden at once and deleted later, because one of
 * them may have caused the change. The sheet center and its layer outlive these rebuilds.
 */
#include "TolvType/Settings/Pages/settings_root_view.h"

#include <utility>

#include <QHBoxLayout>
#include <QTimer>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/raw_values.h"
#include "TolvType/Backdrops/backdrop_manifest.h"
#include "TolvType/Kit/Sheets/we_sheet_center.h"
#include "TolvType/Kit/Sheets/we_sheet_environment.h"
#include "TolvType/Kit/Sheets/we_sheet_layer.h"
#include "TolvType/Kit/we_page.h"
#include "TolvType/Settings/Pages/about_page.h"
#include "TolvType/Settings/Pages/account_page.h"
#include "TolvType/Settings/Pages/appearance_page.h"
#include "TolvType/Settings/Pages/hotkeys_page.h"
#include "TolvType/Settings/Pages/input_page.h"
#include "TolvType/Settings/Pages/languages_page.h"
#include "TolvType/Settings/Pages/local_recognition_page.h"
#include "TolvType/Settings/Pages/phrases_clipboard_page.h"
#include "TolvType/Settings/Pages/settings_sidebar.h"
#include "TolvType/Settings/Pages/sync_page.h"
#include "TolvType/Settings/Pages/voice_page.h"
#include "TolvType/Settings/Pages/welcome_page.h"
#include "TolvType/Settings/Pages/word_pack_page.h"
#include "TolvType/Settings/settings_model.h"
#include "TolvType/Settings/settings_tab_presentation.h"

namespace tolv::app {

using Key = core::SettingsKey;

SettingsRootView::SettingsRootView(SettingsModel& model, PagesEnvironment environment, QWidget* parent)
    : QWidget(parent),
      model_(model),
      environment_(std::move(environment)),
      sheets_(std::make_unique<WeSheetCenter>()) {
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  setWeSheetCenter(this, *sheets_);
  rebuild();
  // Made after the first rebuild() so that it is stacked over the content; during that rebuild the
  // pointer is still null, which is why rebuild() tests it.
  sheetLayer_ = new WeSheetLayer(*sheets_, this);
  connect(&model, &SettingsModel::changed, this, [this] { follow(); });
}

SettingsRootView::~SettingsRootView() {
  // The pages' sheets go before their center.
  delete content_;
  // Left to the base class, the child widgets would be deleted after the members, and so after the
  // center that this layer refers to.
  delete sheetLayer_;
}

std::string SettingsRootView::identity(const SettingsModel& model) {
  return std::string(core::rawValue(model.setting(Key::appTheme))) + "-" +
         std::string(core::rawValue(model.setting(Key::appearance))) + "-" +
         std::string(core::rawValue(model.uiLanguage()));
}

void SettingsRootView::follow() {
  // A tab change that arrives together with a new identity needs no step of its own, since
  // rebuild() reads the selected tab afresh.
  if (identity(model_) != builtFor_) {
    // The model publishes a new interface language before it applies it:
    // the content is built on the next turn, when the texts are the new ones.
    if (!rebuildQueued_) {
      // Several changes in one turn share a single queued rebuild.
      rebuildQueued_ = true;
      QTimer::singleShot(0, this, [this] {
        rebuildQueued_ = false;
        // Compared again because the model may have returned to the built identity in the
        // meantime.
        if (identity(model_) != builtFor_) rebuild();
      });
    }
  } else if (pageTab_ != model_.selectedTab()) {
    showPage();
  }
}

void SettingsRootView::rebuild() {
  builtFor_ = identity(model_);
  setLayoutDirection(core::L10n::current().isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
  if (content_) {
    // A control of the old content may be running its own signal.
    content_->hide();
    content_->deleteLater();
  }
  // The old page is deleted along with the old content. Without this reset showPage() would try to
  // take it out of the new row.
  page_ = nullptr;
  pageTab_.reset();
  content_ = new QWidget(this);
  // No layout manages the content, so its size is set here and again in resizeEvent().
  content_->setGeometry(rect());
  auto* row = new QHBoxLayout(content_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  sidebar_ = new SettingsSidebar(model_, BackdropManifest::shared());
  row->addWidget(sidebar_);
  showPage();
  // A child made while its parent is already visible stays hidden until it is shown.
  content_->show();
  if (sheetLayer_) sheetLayer_->raise();
}

void SettingsRootView::showPage() {
  // The cast holds because rebuild() gives the content this kind of layout before it calls here.
  auto* row = static_cast<QHBoxLayout*>(content_->layout());
  if (page_) {
    row->removeWidget(page_);
    page_->hide();
    page_->deleteLater();
  }
  pageTab_ = model_.selectedTab();
  page_ = makePage(*pageTab_);
  page_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // The stretch gives the page the width that the fixed-width sidebar leaves.
  row->addWidget(page_, 1);
}

QWidget* SettingsRootView::makePage(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::welcome:
      return new WelcomePage(model_, environment_);
    case SettingsTab::input:
      return new InputPage(model_);
    case SettingsTab::languages:
      return new LanguagesPage(model_, environment_);
    case SettingsTab::hotkeys:
      return new HotkeysPage(model_, environment_);
    case SettingsTab::about:
      return new AboutPage(model_, environment_);
    case SettingsTab::appearance:
      return new AppearancePage(model_);
    case SettingsTab::sync:
      return new SyncPage(model_, model_.backupModel(), model_.crossDeviceModel());
    case SettingsTab::phrasesClip:
      return new PhrasesClipPage(model_);
    case SettingsTab::voice:
      return new VoicePage(model_);
    case SettingsTab::wordPacks:
      return new WordPackPage(model_.wordPackModel(), model_);
    case SettingsTab::account:
      return new AccountPage(model_);
    case SettingsTab::offlineAi:
      return new OfflineAiPage(model_);
    case SettingsTab::translate:
      if (auto* hosted = model_.translationPage()) return hosted->makeView();
      [[fallthrough]];
    default:
      // The pages of the other tabs are not part of this window yet, nor a
      // hosted page whose window provides none: their title stands in.
      return new WePage(QString::fromStdString(core::L10n::t(settingsTabTitleKey(tab))));
  }
}

void SettingsRootView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (content_) content_->setGeometry(rect());
}

}  // namespace tolv::app
