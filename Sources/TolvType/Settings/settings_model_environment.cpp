// The settings model's facts about the machine and the account, and its
// reaction to settings and account changes.
#include "TolvType/Settings/settings_model.h"

#include <utility>

#include "Platform/Bundle/bundle.h"
#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Backend/account_service.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/tolv_edition.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/Foundation/crash_log.h"
#include "TolvCore/LanguagePacks/bundled_packs.h"
#include "TolvCore/LanguagePacks/installed_pack.h"
#include "TolvCore/Registry/engine_registry.h"
#include "TolvCore/Session/key_layout_store.h"

namespace tolv::app {

// Both observers hold only a weak pointer to life_ and hand their work to mainQueue_, so the model
// is touched on that queue alone and a notification that arrives after its destruction does
// nothing. The queue pointer is used before the weak pointer is tested, so the queue has to
// outlive the registrations.
void SettingsModel::observeNotifications() {
  const auto life = std::weak_ptr<SettingsModel*>(life_);
  // Only this model's own store: a model over a private store must not follow
  // the process's settings.
  auto& settingsCenter = s_->notificationCenter();
  observations_.push_back(
      {&settingsCenter,
       settingsCenter.addObserver(std::string(core::ImeSettings::didChangeNotification), s_.get(),
                                  [life, queue = &mainQueue_](const platform::Notification& notification) {
                                    std::optional<std::string> key;
                                    // A notification without a key leaves this empty, which
                                    // onSettingsChanged reads as a change to any setting.
                                    if (const auto found = notification.userInfo.find("key");
                                        found != notification.userInfo.end()) {
                                      key = found->second;
                                    }
                                    queue->post([life, key = std::move(key)] {
                                      if (const auto model = life.lock()) (*model)->onSettingsChanged(key);
                                    });
                                  })});
  auto& accountCenter = platform::NotificationCenter::local();
  observations_.push_back(
      {&accountCenter,
       accountCenter.addObserver(std::string(core::AccountTokenStore::didChangeNotification), nullptr,
                                 [life, queue = &mainQueue_](const platform::Notification&) {
                                   queue->post([life] {
                                     if (const auto model = life.lock())
                                       (*model)->operations_.refreshAccountState(**model);
                                   });
                                 })});
}

// The input language is published again whatever key changed. An absent key and "*" both stand for
// a change to everything, so they also refresh the local-recognition values.
void SettingsModel::onSettingsChanged(std::optional<std::string> key) {
  publish(currentInputLanguage_, std::optional<core::Language>(s_->inputLanguage()));
  // The local-recognition settings change from outside the window too (the
  // recognition page of the other process, a reset, a restore).
  if (!key || *key == "*" || *key == Key::offlineAiEnabled.key || *key == Key::offlineAiLanguages.key) {
    refreshOfflineAi();
  }
}

// loading_ marks the two setters as copying stored values in, not as a user's edit;
// applyClipboard, for one, returns at once while it is set. An early return added between the two
// assignments would leave the flag up and make later clipboard changes do nothing.
void SettingsModel::refreshOfflineAi() {
  loading_ = true;
  setSetting(Key::offlineAiEnabled, s_->get(Key::offlineAiEnabled));
  setOfflineAiLanguages(s_->offlineAiLanguages());
  loading_ = false;
}

// Gathers each fact afresh and publishes it. The order matters where one step reads what an
// earlier one published, as the preview language does with the input language.
void SettingsModel::reloadEnvironment() {
  const auto edition = core::TolvEdition::current();
  const auto registry = core::EngineRegistry::shared();
  std::map<std::string, bool> installed;
  std::map<std::string, std::string> versions;
  for (const auto language : edition.languages()) {
    // Both maps use the language's raw code as key and get an entry for every language of the
    // edition, with false and an empty version for a pack that is not there. composeFeedback later
    // walks the first map to name the installed packs.
    const auto code = std::string(core::rawValue(language));
    installed[code] = registry->isPackInstalled(language);
    versions[code] = core::PackInstaller::installedVersion(language).value_or("");
  }
  publish(packInstalled_, std::move(installed));
  publish(packVersion_, std::move(versions));
  publish(packDirectory_, core::EngineRegistry::packsRoot().string());
  std::vector<std::string> bundled;
  for (const auto language : core::PackInstaller::bundledLanguages(*platform::Bundle::main())) {
    bundled.emplace_back(core::rawValue(language));
  }
  publish(bundledPacks_, std::move(bundled));
  publish(currentInputLanguage_, std::optional<core::Language>(s_->inputLanguage()));
  // Reads the field published one line earlier, so swapping the two would preview the previous
  // input language. It also drops whatever setKeyboardPreviewLanguage had chosen.
  publish(keyboardPreviewLanguage_, currentInputLanguage_.value_or(core::Language::mvf));
  publish(crashLogBytes_, static_cast<std::int64_t>(core::CrashLog::shared()->byteCount()));
  reloadLayoutSummaries();
  rereadPhrases();
  publish(micDevices_, operations_.microphones ? operations_.microphones() : std::vector<MicDevice>());
  // False keeps a plain reload from retrying a failed session read; that failure is shown as it
  // stands.
  refreshAccount(false);
  publish(engineVersion_, core::EngineHandle::engineVersion());
}

// The store is synchronised with the settings before any layout is read, otherwise the key counts
// could describe older layouts. A language without a layout still gets its row, with a count of 0.
void SettingsModel::reloadLayoutSummaries() {
  auto& layouts = core::KeyLayoutStore::shared();
  layouts.syncFromSettings(*s_);
  publish(layoutsDirectory_, layouts.layoutsDirectory ? layouts.layoutsDirectory->string() : std::string());
  std::vector<LayoutSummary> summaries;
  for (const auto language : core::TolvEdition::current().languages()) {
    const auto layout = layouts.layout(language);
    summaries.push_back({std::string(core::rawValue(language)), layouts.fileBase(language) + ".json",
                         layout ? static_cast<std::int64_t>(layout->keys.size()) : 0});
  }
  publish(layoutSummaries_, std::move(summaries));
}

// Publishes the session state at once, then, only when signed in, asks for the profile and fills
// in the summary when the reply comes. Every other state is complete after its own summary text.
void SettingsModel::refreshAccount(bool retryFailedRead) {
  using Kind = core::AccountSessionState::Kind;
  // The retry comes before the state is read below, so that what is published already reflects it.
  if (retryFailedRead && operations_.sessionState().kind() == Kind::kFailed) operations_.retrySessionRead();
  // The number is raised on every call, including those that return early, so a refresh after
  // signing out also cancels a profile request still under way. If a request starts as 4 and
  // another refresh makes the counter 5, the first reply finds 4 against 5 and is dropped.
  const auto generation = ++accountRequestGeneration_;
  const auto state = operations_.sessionState();
  publish(accountState_, state);
  publish(loggedIn_, state.kind() == Kind::kSignedIn);
  switch (state.kind()) {
    case Kind::kSignedIn:
      break;
    case Kind::kSignedOut:
      publish(accountSummary_, core::L10n::t("account.summary.anonymous"));
      return;
    case Kind::kLoading:
      publish(accountSummary_, core::L10n::t("account.session.loading"));
      return;
    case Kind::kFailed:
      publish(accountSummary_, state.requestError().value_or(core::AiError{}).message);
      return;
  }
  publish(accountSummary_, core::L10n::t("account.summary.loading"));
  // Only the signed-in case gets here, and the dereference relies on that state carrying an
  // identity. The identity is copied for comparison with the one current when the reply arrives.
  operations_.fetchProfile([life = std::weak_ptr<SettingsModel*>(life_), queue = &mainQueue_, generation,
                            identity = *state.identity()](auto result) mutable {
    queue->post([life, generation, identity = std::move(identity), result = std::move(result)] {
      const auto model = life.lock();
      if (!model) return;
      auto& self = **model;
      if (self.accountRequestGeneration_ != generation) return;
      const auto now = self.operations_.sessionState();
      // The generation catches a newer refresh; this catches an account that changed or signed out
      // without one, so one account's phone number is not shown under another.
      if (now.identity() == nullptr || !(*now.identity() == identity)) return;
      if (result.ok()) {
        self.publish(self.accountSummary_, result.value().phoneMasked);
        self.publish(self.loggedIn_, true);
        return;
      }
      // The session is read again because it may have changed since the request began. loggedIn_
      // follows that state and not the failed request, so a failed fetch alone does not show the
      // user as signed out.
      self.publish(self.accountSummary_, core::L10n::t("account.summary.failed", result.error().message));
      const auto after = self.operations_.sessionState();
      self.publish(self.accountState_, after);
      self.publish(self.loggedIn_, after.kind() == Kind::kSignedIn);
    });
  });
}

// The completion reaches the model through the queue and a weak pointer, as in refreshAccount.
// Success leaves all publishing to refreshAccountState.
void SettingsModel::logout() {
  core::AccountService::shared().logout([life = std::weak_ptr<SettingsModel*>(life_),
                                         queue = &mainQueue_](core::Result<void, core::AiError> result) {
    queue->post([life, result = std::move(result)] {
      const auto model = life.lock();
      if (!model) return;
      auto& self = **model;
      if (result.ok()) {
        self.operations_.refreshAccountState(self);
        return;
      }
      // A failed logout may leave the account signed in, so the actual state is published and the
      // summary carries the error.
      const auto state = self.operations_.sessionState();
      self.publish(self.accountState_, state);
      self.publish(self.loggedIn_, state.kind() == core::AccountSessionState::Kind::kSignedIn);
      self.publish(self.accountSummary_, result.error().message);
    });
  });
}

// Changes the preview alone and stores nothing, so it can differ from the input language until
// selectInputLanguage or reloadEnvironment sets it again.
void SettingsModel::setKeyboardPreviewLanguage(core::Language language) {
  publish(keyboardPreviewLanguage_, language);
}

// Latin and any language the edition does not offer are ignored without a message, leaving both
// the setting and the preview as they were.
void SettingsModel::selectInputLanguage(core::Language language) {
  if (language == core::Language::latin) return;
  if (!core::TolvEdition::current().offers(core::rawValue(language))) return;
  s_->setInputLanguage(language);
  // Read back from the store instead of taken from the argument, so the model shows what the
  // settings really hold.
  publish(currentInputLanguage_, std::optional<core::Language>(s_->inputLanguage()));
  publish(keyboardPreviewLanguage_, language);
}

}  // namespace tolv::app
