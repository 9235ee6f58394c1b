/*
 * Fills in the services the creator left empty, builds the page models and moves values between
 * the store and the model. `reload` copies store to model with `loading_` set, which keeps the
 * setters from writing back. Outside a load, assigning a mirrored setting changes the model and
 * emits `changed` first, then writes the store where the setting allows it, and last runs work
 * that depends on the stored value. Page state such as the selected tab is only published.
 */
#include "TolvType/Settings/settings_model.h"

#include <utility>

#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Backend/account_service.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Session/key_layout_store.h"
#include "TolvCore/Sync/sync_driver.h"
#include "TolvType/Settings/Backup/backup_tab_model.h"
#include "TolvType/Settings/Devices/cross_device_model.h"
#include "TolvType/Settings/WordPacks/word_pack_page_model.h"

namespace tolv::app {
namespace {

// Copies the store's value of a plain setting into the model; keys with a
// property of their own are copied by name.
template <class K>
void copyPlainSetting(SettingsModel& model, const core::ImeSettings& s, K key) {
  // For a key without a `MirroredSetting` this compiles to nothing, so the settings table can be
  // run through whole.
  if constexpr (PlainSetting<K>) model.setSetting(key, MirroredSetting<K>::read(s, key));
}

}  // namespace

// The order of the body matters: the page models copy `sessionState` and call `sync`, so the
// operations are completed before `makePageModels`, and notifications are observed only once the
// page models exist.
SettingsModel::SettingsModel(std::shared_ptr<core::ImeSettings> settings, Operations operations,
                             platform::Scheduler* mainQueue, QObject* parent)
    : QObject(parent),
      s_(std::move(settings)),
      operations_(std::move(operations)),
      mainQueue_(mainQueue != nullptr ? *mainQueue : platform::QtScheduler::main()),
      accountSummary_(core::L10n::t("account.loggedOut")) {
  // An operation handed in is kept; only an empty one gets the process's own service.
  if (!operations_.refreshEnvironment) {
    operations_.refreshEnvironment = [](SettingsModel& model) { model.reloadEnvironment(); };
  }
  if (!operations_.sessionState)
    operations_.sessionState = [] { return core::AccountTokenStore::snapshot(); };
  if (!operations_.fetchProfile) {
    operations_.fetchProfile = [](ProfileCompletion completion) {
      core::AccountService::shared().fetchProfile(std::move(completion));
    };
  }
  if (!operations_.retrySessionRead)
    operations_.retrySessionRead = [] { core::AccountTokenStore::retryReadIfFailed(); };
  if (!operations_.refreshAccountState) {
    // The model comes in as an argument, so the stored function holds no pointer to it. The page
    // models it reloads are made later in this constructor, so it must not run before then.
    operations_.refreshAccountState = [](SettingsModel& model) {
      model.refreshAccount(false);
      model.backupModel().reload();
      model.crossDeviceModel().reload();
    };
  }
  completeUserModelOperations(operations_);
  completeMaintenanceOperations();
  completePhraseOperations();
  completeLatinAppOperations();
  makePageModels();
  observeNotifications();
}

void SettingsModel::makePageModels() {
  BackupTabModel::Environment backup;
  backup.accountState = operations_.sessionState;
  backup.mainQueue = &mainQueue_;
  backupModel_ = std::make_unique<BackupTabModel>(std::move(backup));
  CrossDeviceModel::Environment devices;
  devices.settings = core::ImeSettings::shared();
  devices.accountState = operations_.sessionState;
  // Asked for once and kept: the devices model and the offline mode switch in `afterWrite` share
  // this driver. It stays null without a factory.
  if (operations_.sync) sync_ = operations_.sync();
  devices.sync = sync_;
  devices.mainQueue = &mainQueue_;
  crossDeviceModel_ = std::make_unique<CrossDeviceModel>(std::move(devices));
  WordPackPageModel::Environment wordPacks;
  wordPacks.mainQueue = &mainQueue_;
  wordPackModel_ = std::make_unique<WordPackPageModel>(std::move(wordPacks));
}

SettingsModel::SettingsModel(std::shared_ptr<core::ImeSettings> settings)
    : SettingsModel(std::move(settings), Operations()) {}

// The model owns the page and hands out the same pointer on each later call. Without a factory the
// result is null.
HostedPage* SettingsModel::translationPage() {
  if (!translationPage_ && operations_.makeTranslationPage) {
    translationPage_ = operations_.makeTranslationPage(
        {.settings = s_, .sessionState = operations_.sessionState, .mainQueue = &mainQueue_});
  }
  return translationPage_.get();
}

SettingsModel::~SettingsModel() {
  // Each id goes back to the centre it was stored with, so these observers do not outlive the
  // model.
  for (const auto& [center, id] : observations_) center->removeObserver(id);
}

// `loading_` covers the environment refresh too, so mirrored values assigned there are not written
// to the store either.
void SettingsModel::reload() {
  loading_ = true;
  copySettingsFromStore();
  // `setUiLanguage` returns before applying the language during a load, so it is applied here,
  // ahead of the refresh that may look up texts.
  core::L10n::apply(uiLanguage_);
  operations_.refreshEnvironment(*this);
  loading_ = false;
}

void SettingsModel::copySettingsFromStore() {
  const auto& s = *s_;
// Each table row becomes one call; only its property name is used here.
#define TOLV_COPY_SETTING(property, typedKey, onReset, backupPlace) copyPlainSetting(*this, s, Key::property);
  TOLV_SETTINGS(TOLV_COPY_SETTING)
#undef TOLV_COPY_SETTING
  setUiLanguage(s.uiLanguage());
  // A setting with its own store property needs a line here, since `copyPlainSetting` passes over
  // its key and a reload would otherwise leave the old value showing.
  setCandidateFontSize(s.candidateFontSize());
  setZhFuzzyMask(s.zhFuzzyMask());
  setClipboardLimit(s.clipboardLimit());
  setApiBaseURL(s.apiBaseURL());
  setUpdateFeedURL(s.updateFeedURL());
  setVoiceLanguage(s.voiceLanguage());
  setOfflineAiLanguages(s.offlineAiLanguages());
  setLatinAutoApps(s.latinAutoApps());
}

// Asked after the mirror has changed: a key refused here still shows its new value in the model,
// but neither the store write nor `afterWrite` follows.
bool SettingsModel::writesThrough(std::string_view key) {
  // The welcome page writes the store itself.
  return key != Key::onboardingDone.key;
}

// Runs after the store write, which the layout sync relies on: for `boVariant` it reads the new
// variant from `*s_`, and only then are the summaries listed again.
void SettingsModel::afterWrite(std::string_view key) {
  if (key == Key::appearance.key) {
    applyAppearance();
  } else if (key == Key::boVariant.key) {
    core::KeyLayoutStore::shared().syncFromSettings(*s_);
    reloadLayoutSummaries();
  } else if (key == Key::phraseRecentFirst.key) {
    rereadPhrases();
  } else if (key == Key::offlineMode.key) {
    if (sync_) sync_->reevaluate();
  }
}

void SettingsModel::applyAppearance() {
  // Only the process's own store drives the process's windows.
  if (s_ != core::ImeSettings::shared()) return;
  Q_EMIT appearanceApplied(setting(Key::appearance));
}

void SettingsModel::setUiLanguage(core::UiLanguage language) {
  publish(uiLanguage_, language);
  if (loading_) return;
  core::L10n::apply(language);
  s_->setUiLanguage(uiLanguage_);
  // Looked up after `apply`, so the title comes out in the new language.
  if (s_ == core::ImeSettings::shared()) Q_EMIT windowTitleChanged(core::L10n::t("settings.windowTitle"));
}

// The field is written, not the argument. If a listener of `changed` turns 20 into 22, the inner
// call stores 22 and the outer one stores 22 again instead of going back to 20.
void SettingsModel::setCandidateFontSize(std::int64_t points) {
  publish(candidateFontSize_, points);
  if (!loading_) s_->setCandidateFontSize(candidateFontSize_);
}

void SettingsModel::setZhFuzzyMask(std::uint32_t mask) {
  publish(zhFuzzyMask_, mask);
  if (!loading_) s_->setZhFuzzyMask(zhFuzzyMask_);
}

void SettingsModel::setClipboardLimit(std::int64_t limit) {
  publish(clipboardLimit_, limit);
  if (loading_) return;
  s_->setClipboardLimit(clipboardLimit_);
  // Comes after the write because it takes the limit from the store.
  operations_.applyClipboardSettings();
}

void SettingsModel::setApiBaseURL(std::string url) {
  // The argument is moved from here, so the write below has to use the field.
  publish(apiBaseURL_, std::move(url));
  if (!loading_) s_->setApiBaseURL(apiBaseURL_);
}

void SettingsModel::setUpdateFeedURL(std::string url) {
  publish(updateFeedURL_, std::move(url));
  if (!loading_) s_->setUpdateFeedURL(updateFeedURL_);
}

void SettingsModel::setVoiceLanguage(std::string language) {
  publish(voiceLanguage_, std::move(language));
  if (!loading_) s_->setVoiceLanguage(voiceLanguage_);
}

void SettingsModel::setOfflineAiLanguages(std::vector<std::string> codes) {
  publish(offlineAiLanguages_, std::move(codes));
  if (!loading_) s_->setOfflineAiLanguages(offlineAiLanguages_);
}

// Writes nothing even outside a load: `addLatinApp` and `removeLatinApp` store the list first and
// pass back what the store then holds.
void SettingsModel::setLatinAutoApps(std::vector<std::string> bundleIdentifiers) {
  publish(latinAutoApps_, std::move(bundleIdentifiers));
}

void SettingsModel::setSelectedTab(SettingsTab tab) { publish(selectedTab_, tab); }
void SettingsModel::setNewLatinApp(std::string identifier) { publish(newLatinApp_, std::move(identifier)); }
void SettingsModel::setFontStatus(std::string status) { publish(fontStatus_, std::move(status)); }
void SettingsModel::setDiagnosticsMessage(std::string message) {
  publish(diagnosticsMessage_, std::move(message));
}
void SettingsModel::setFeedbackMessage(std::string message) { publish(feedbackMessage_, std::move(message)); }
void SettingsModel::setUserModelMessage(std::string message) {
  publish(userModelMessage_, std::move(message));
}
void SettingsModel::setUpdateStatus(std::string status) { publish(updateStatus_, std::move(status)); }

}  // namespace tolv::app
