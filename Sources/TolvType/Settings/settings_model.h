#pragma once

#include <any>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "Platform/Desktop/workspace.h"
#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Account/account_session_state.h"
#include "TolvCore/Backend/service_replies.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Catalogs/update_checker.h"
#include "TolvCore/Phrases/user_phrase.h"
#include "TolvCore/Service/ai_error.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Kit/confirm_question.h"
#include "TolvType/Kit/we_binding.h"
#include "TolvType/Settings/hosted_page.h"
#include "TolvType/Settings/mirrored_setting.h"
#include "TolvType/Settings/settings_tab.h"

namespace tolv::core {
class EngineHandle;
class EngineRegistry;
class PhraseStore;
class SyncDriver;
}  // namespace tolv::core

namespace tolv::platform {
class Scheduler;
}  // namespace tolv::platform

namespace tolv::app {

class BackupTabModel;
class CrossDeviceModel;
class WordPackPageModel;

// The one view model of the settings window. It mirrors the settings of the
// store, writes each assignment through to the store at once, and carries the
// page state, the facts about the machine and the account state the pages
// show. The store is the authority: `reload()` replaces every mirrored value
// with the store's.
//
// The mirrored settings are the rows of the settings table: a plain setting is
// read and assigned through its typed key (`setting(Key::keySound)`), a
// setting with a property of its own through its named accessors. While the
// model is loading (a reload or a notification refresh copying store values
// in) no assignment writes the store or runs its extra work.
//
// Main thread only. Replies and notifications come back on the main queue and
// are dropped once the model is gone. `changed` is emitted after every
// assignment of a published value, also when the value stayed the same.
class SettingsModel final : public QObject {
  Q_OBJECT

 public:
  using Key = core::SettingsKey;
  using ProfileCompletion = std::function<void(core::Result<core::EndUserProfile, core::AiError>)>;

  // The files the actions read and write; `textReplacements` is the text
  // replacement database of another computer.
  enum class FileType { json, plainText, tabSeparated, textReplacements };
  // A microphone the voice settings offer: the UID the setting stores and the
  // name shown.
  struct MicDevice {
    std::string uid;
    std::string name;
    bool operator==(const MicDevice&) const = default;
  };
  // The live services the model calls; an empty one takes the process's own.
  // A creator that renders the window offline replaces them with fixed ones.
  struct Operations {
    // Fills the environment properties; by default `reloadEnvironment()`.
    std::function<void(SettingsModel&)> refreshEnvironment;
    // The account session state, read without side effects.
    std::function<core::AccountSessionState()> sessionState;
    // Fetches the signed-in account's profile; the completion may run on any
    // thread.
    std::function<void(ProfileCompletion)> fetchProfile;
    // Asks the account store to read the stored token again after a failure.
    std::function<void()> retrySessionRead;
    // Re-reads the account and the account-bound sections; by default
    // `refreshAccount(false)`, then reloads the backup and devices models.
    std::function<void(SettingsModel&)> refreshAccountState;
    // Asks where to save a file of `type`, suggesting `name`; none when the
    // user cancels.
    std::function<std::optional<std::filesystem::path>(std::string_view name, FileType type)> chooseSaveFile =
        {};
    // Asks for a file of `type` to open; none when the user cancels.
    std::function<std::optional<std::filesystem::path>(FileType type)> chooseOpenFile = {};
    // Asks modally; by default the confirm dialog.
    ConfirmAsk confirm = {};
    // The engines whose user models the personal-dictionary actions use;
    // the process's registry when empty.
    std::shared_ptr<core::EngineRegistry> engines = {};
    // The user phrases the phrase actions edit; the process's store when
    // null.
    core::PhraseStore* phrases = nullptr;
    // Carries the process store's clipboard switch and limit into the
    // clipboard history and its watcher.
    std::function<void()> applyClipboardSettings = {};
    // The user's own check through the updater, which shows its own window.
    std::function<void()> checkUpdaterNow = {};
    // Asks the service which build is current; the completion may run on any
    // thread, or before this returns.
    std::function<void(std::string_view baseURL, std::int64_t localCode, core::UpdateChecker::Completion)>
        checkVersion = {};
    // Opens a "mailto" link in the user's mail application; false when no
    // application takes it.
    std::function<bool(std::string_view url)> openMailLink = {};
    // Replaces what the clipboard holds with a plain text.
    std::function<void(std::string_view text)> copyToClipboard = {};
    // The installer's self-check, which prints its report to standard output.
    std::function<void()> runSelfCheck = {};
    std::function<std::chrono::system_clock::time_point()> now = {};
    // The applications of the user's session.
    std::function<std::vector<platform::RunningApplication>()> runningApplications = {};
    std::function<std::optional<platform::InstalledApplication>(std::string_view identifier)>
        findApplication = {};
    // Asks for applications to choose among the installed ones; empty when
    // the user cancels.
    std::function<std::vector<std::filesystem::path>()> chooseApplications = {};
    // The microphones with an input, in the system's order; none when empty.
    std::function<std::vector<MicDevice>()> microphones = {};
    // The program's sync driver, which the devices model speaks to and a
    // change of offline mode re-evaluates, asked for when the model is made
    // (the driver is made on first use); none: no sync.
    std::function<std::shared_ptr<core::SyncDriver>()> sync = {};
    // The translate tab, which the translation window provides; none: the
    // tab shows only its title.
    HostedPage::Factory makeTranslationPage = {};
  };

  // A running application offered for Latin mode.
  struct LatinAppCandidate {
    std::string id;
    std::string name;
    bool operator==(const LatinAppCandidate&) const = default;
  };
  // What the Latin-applications sheet shows for a listed identifier.
  struct LatinAppDisplayInfo {
    std::string identifier;
    std::string name;
    // A theme icon name or an icon file; none when no application was found.
    std::optional<std::string> icon;
    bool found = false;
    bool operator==(const LatinAppDisplayInfo&) const = default;
  };

  struct LayoutSummary {
    std::string code;
    std::string file;
    std::int64_t keys = 0;
    bool operator==(const LayoutSummary&) const = default;
  };

  // Reads nothing yet: the first `reload()` does. `mainQueue` defaults to the
  // process's main queue.
  explicit SettingsModel(std::shared_ptr<core::ImeSettings> settings, Operations operations,
                         platform::Scheduler* mainQueue = nullptr, QObject* parent = nullptr);
  // With the process's own services.
  explicit SettingsModel(std::shared_ptr<core::ImeSettings> settings);
  ~SettingsModel() override;

  core::ImeSettings& settings() const { return *s_; }
  // The page models, made with the model over the process's services: the
  // devices model always over the process's settings.
  BackupTabModel& backupModel() const { return *backupModel_; }
  CrossDeviceModel& crossDeviceModel() const { return *crossDeviceModel_; }
  WordPackPageModel& wordPackModel() const { return *wordPackModel_; }
  // The translate tab, made on first use and kept; none without its
  // factory.
  HostedPage* translationPage();
  bool loading() const { return loading_; }

  // Copies the store into every mirrored setting without writing it back,
  // applies the interface language and refreshes the environment.
  void reload();

  // Plain mirrored settings, by their typed key. Assigning writes the store
  // (also an unchanged value) unless loading, then runs the setting's extra
  // work; "onboarding_done" is never written by the model.
  template <class K>
  typename MirroredSetting<K>::Value setting(K key) const {
    const auto found = mirror_.find(key.key);
    if (found == mirror_.end()) return MirroredSetting<K>::atCreation(key);
    return std::any_cast<typename MirroredSetting<K>::Value>(found->second);
  }
  template <class K>
  void setSetting(K key, typename MirroredSetting<K>::Value value) {
    mirror_[key.key] = value;
    published();
    if (loading_) return;
    // The clipboard switch asks first and writes only once the user agreed.
    if (key.key == Key::clipboardEnabled.key) return applyClipboard();
    if (!writesThrough(key.key)) return;
    MirroredSetting<K>::write(*s_, key, setting(key));
    afterWrite(key.key);
  }

  // A control's binding to a plain setting: it reads the mirrored value,
  // assigns through `setSetting` (so the extra work of the setting runs) and
  // hears every change of the model.
  template <class K>
  WeBinding<typename MirroredSetting<K>::Value> binding(K key) {
    using Value = typename MirroredSetting<K>::Value;
    return WeBinding<Value>([this, key] { return setting(key); },
                            [this, key](const Value& value) { setSetting(key, value); },
                            [this](QObject* context, std::function<void()> onChange) {
                              connect(this, &SettingsModel::changed, context, std::move(onChange));
                            });
  }

  // Mirrored settings with a property of their own in the store.
  core::UiLanguage uiLanguage() const { return uiLanguage_; }
  // Applies the language, writes it, retitles the window.
  void setUiLanguage(core::UiLanguage language);
  std::int64_t candidateFontSize() const { return candidateFontSize_; }
  void setCandidateFontSize(std::int64_t points);
  std::uint32_t zhFuzzyMask() const { return zhFuzzyMask_; }
  void setZhFuzzyMask(std::uint32_t mask);
  std::int64_t clipboardLimit() const { return clipboardLimit_; }
  void setClipboardLimit(std::int64_t limit);
  const std::string& apiBaseURL() const { return apiBaseURL_; }
  void setApiBaseURL(std::string url);
  const std::string& updateFeedURL() const { return updateFeedURL_; }
  void setUpdateFeedURL(std::string url);
  const std::string& voiceLanguage() const { return voiceLanguage_; }
  void setVoiceLanguage(std::string language);
  const std::vector<std::string>& offlineAiLanguages() const { return offlineAiLanguages_; }
  void setOfflineAiLanguages(std::vector<std::string> codes);
  // Store only: the Latin-application actions write the setting themselves.
  const std::vector<std::string>& latinAutoApps() const { return latinAutoApps_; }
  void setLatinAutoApps(std::vector<std::string> bundleIdentifiers);

  // Page state.
  SettingsTab selectedTab() const { return selectedTab_; }
  void setSelectedTab(SettingsTab tab);
  const std::string& newLatinApp() const { return newLatinApp_; }
  void setNewLatinApp(std::string identifier);
  const std::string& fontStatus() const { return fontStatus_; }
  void setFontStatus(std::string status);
  // Outcome lines of the actions, shown until the next one; never stored.
  const std::string& diagnosticsMessage() const { return diagnosticsMessage_; }
  void setDiagnosticsMessage(std::string message);
  const std::string& feedbackMessage() const { return feedbackMessage_; }
  void setFeedbackMessage(std::string message);
  const std::string& userModelMessage() const { return userModelMessage_; }
  void setUserModelMessage(std::string message);
  const std::string& updateStatus() const { return updateStatus_; }
  void setUpdateStatus(std::string status);
  const std::string& phraseMessage() const { return phraseMessage_; }
  void setPhraseMessage(std::string message);

  // The phrase sheet: what it edits, and whether someone outside the page
  // asked for it to be shown (the page clears that).
  const std::string& newPhraseText() const { return newPhraseText_; }
  void setNewPhraseText(std::string text);
  const std::string& newPhraseCode() const { return newPhraseCode_; }
  void setNewPhraseCode(std::string code);
  // None while adding.
  const std::optional<std::string>& editingPhraseId() const { return editingPhraseId_; }
  void setEditingPhraseId(std::optional<std::string> id);
  bool phraseSheetRequested() const { return phraseSheetRequested_; }
  void setPhraseSheetRequested(bool requested);

  // Environment: facts the store does not hold.
  const std::optional<core::Language>& currentInputLanguage() const { return currentInputLanguage_; }
  core::Language keyboardPreviewLanguage() const { return keyboardPreviewLanguage_; }
  // Page state only: nothing is stored.
  void setKeyboardPreviewLanguage(core::Language language);
  // Keyed by language code.
  const std::map<std::string, bool>& packInstalled() const { return packInstalled_; }
  const std::map<std::string, std::string>& packVersion() const { return packVersion_; }
  const std::string& packDirectory() const { return packDirectory_; }
  const std::vector<std::string>& bundledPacks() const { return bundledPacks_; }
  std::int64_t crashLogBytes() const { return crashLogBytes_; }
  const std::vector<LayoutSummary>& layoutSummaries() const { return layoutSummaries_; }
  // Empty when the layouts inside the application are used.
  const std::string& layoutsDirectory() const { return layoutsDirectory_; }
  const std::vector<core::UserPhrase>& phrases() const { return phrases_; }
  const std::vector<MicDevice>& micDevices() const { return micDevices_; }
  const std::string& engineVersion() const { return engineVersion_; }

  // Account.
  bool loggedIn() const { return loggedIn_; }
  const core::AccountSessionState& accountState() const { return accountState_; }
  const std::string& accountSummary() const { return accountSummary_; }
  // Only grows; a profile reply of an older refresh is dropped.
  std::int64_t accountRequestGeneration() const { return accountRequestGeneration_; }

  // Fills the environment properties and starts an account refresh.
  void reloadEnvironment();
  // Re-syncs the keyboard layouts with the settings and lists them.
  void reloadLayoutSummaries();
  // Re-reads the session state and, when signed in, fetches the profile.
  void refreshAccount(bool retryFailedRead);
  // The Latin-mode applications: both write the setting directly, also while
  // loading, and republish it as the store normalised it. Adding trims spaces
  // and tabs, ignores an empty or already listed identifier (exact
  // comparison), and empties `newLatinApp` after an addition.
  void addLatinApp(std::string_view bundleIdentifier);
  // Removes every entry exactly equal to `bundleIdentifier`.
  void removeLatinApp(std::string_view bundleIdentifier);
  // The user's running applications that are not listed yet, by name
  // (case-insensitive; equal names in the order the system gives).
  std::vector<LatinAppCandidate> runningApps() const;
  // Adds the identifier of every application the user chooses, in order.
  void chooseLatinAppFromDisk();
  LatinAppDisplayInfo resolveLatinAppInfo(std::string_view bundleIdentifier) const;

  // Maintenance. Each reports in its outcome line: the update check in
  // `updateStatus` once the service answers, feedback in `feedbackMessage`,
  // the diagnostics export and clearing the crash log in
  // `diagnosticsMessage`.
  void checkForUpdates();
  // Opens a feedback mail, or puts its text on the clipboard when no mail
  // application takes it.
  void composeFeedback();
  // Saves the diagnostics text where the user chooses.
  void exportDiagnostics();
  void clearCrashLog();
  // After the user confirms: every setting but the kept ones back to its
  // factory value, then a reload. Files stay.
  void resetAllSettings();
  // The diagnostics text as of `now`.
  std::string diagnosticsText(std::chrono::system_clock::time_point now) const;

  // Phrases. Every change re-reads `phrases`; outcomes go to `phraseMessage`.
  // The store the phrase actions edit, for the page's own row actions.
  core::PhraseStore& phraseStore() const;
  // Reads `phrases` again in the stored order or most recently used first.
  void rereadPhrases();
  // Imports the text replacements of a database the user chooses.
  void importSystemPhrases();
  // Merges the phrases of a TSV file the user chooses.
  void importPhrasesTSV();
  void exportPhrasesTSV();
  void beginAddPhrase(std::string prefill);
  void beginEditPhrase(const core::UserPhrase& phrase);
  // Moves `from` to the stored place of `to`, both found by id; only while
  // phrases are listed in stored order.
  void movePhrase(const core::UserPhrase& from, const core::UserPhrase& to);
  // Adds or edits the sheet's phrase; false, keeping the fields, when the
  // store refuses it.
  bool savePhrase();

  // Asks the user modally, as the model's own actions do; true only when the
  // user confirms.
  bool confirm(const ConfirmQuestion& question) const { return operations_.confirm(question).has_value(); }

  // Signs the account out through the service, then refreshes the account.
  void logout();
  // Makes `language` the input language; latin and languages the edition
  // hides are ignored.
  void selectInputLanguage(core::Language language);

  // The personal dictionary of a language: each reports its outcome in
  // `userModelMessage`, naming `language`. The exports and the import wait for
  // the language's engine, loading it when needed; a cancelled panel changes
  // nothing. Clearing asks first and reports once the engine has reset.
  void exportUserModel(core::Language language);
  void exportUserWordsReadable(core::Language language);
  // Merges a backup into the current model.
  void importUserModel(core::Language language);
  void resetUserModel(core::Language language);

 Q_SIGNALS:
  void changed();
  // The appearance the user chose, for the process's open windows to apply;
  // only a model over the process's own store emits it.
  void appearanceApplied(core::AppearanceMode mode);
  // The settings window's title in a newly chosen interface language; only a
  // model over the process's own store emits it.
  void windowTitleChanged(const std::string& title);

 private:
  void published() { Q_EMIT changed(); }
  static bool writesThrough(std::string_view key);
  void afterWrite(std::string_view key);
  void applyAppearance();
  // Asks for consent the first time history is switched on, then writes the
  // switch and hands it to the clipboard history.
  void applyClipboard();
  std::chrono::system_clock::time_point now() const;
  std::string captureSelfCheck() const;
  void completeMaintenanceOperations();
  void completePhraseOperations();
  void completeLatinAppOperations();
  void copySettingsFromStore();
  void observeNotifications();
  void refreshOfflineAi();
  static void completeUserModelOperations(Operations& operations);
  void makePageModels();
  core::EngineRegistry& engines() const;
  // Saves what `read` gets from the language's engine where the user
  // chooses and reports `doneKey`; reports `missingKey` and saves nothing
  // when there is no engine or no text.
  void exportUserText(core::Language language, std::string_view fileName, FileType type,
                      std::optional<std::string> (*read)(core::EngineHandle&), std::string_view doneKey,
                      std::string_view missingKey);
  void onSettingsChanged(std::optional<std::string> key);
  void onAccountChanged();
  template <class T>
  void publish(T& field, T value) {
    field = std::move(value);
    published();
  }

  std::shared_ptr<core::ImeSettings> s_;
  Operations operations_;
  platform::Scheduler& mainQueue_;
  std::unique_ptr<BackupTabModel> backupModel_;
  std::unique_ptr<CrossDeviceModel> crossDeviceModel_;
  std::unique_ptr<WordPackPageModel> wordPackModel_;
  std::unique_ptr<HostedPage> translationPage_;
  std::shared_ptr<core::SyncDriver> sync_;
  bool loading_ = false;
  // Plain mirrored settings by key; a key not yet copied reads its value at
  // creation.
  std::map<std::string_view, std::any> mirror_;

  core::UiLanguage uiLanguage_ = core::UiLanguage::system;
  std::int64_t candidateFontSize_ = 18;
  std::uint32_t zhFuzzyMask_ = 0;
  std::int64_t clipboardLimit_ = 20;
  std::string apiBaseURL_;
  std::string updateFeedURL_;
  std::string voiceLanguage_;
  std::vector<std::string> offlineAiLanguages_;
  std::vector<std::string> latinAutoApps_;

  SettingsTab selectedTab_ = SettingsTab::input;
  std::string newLatinApp_;
  std::string fontStatus_;
  std::string diagnosticsMessage_;
  std::string feedbackMessage_;
  std::string userModelMessage_;
  std::string updateStatus_;
  std::string phraseMessage_;
  std::string newPhraseText_;
  std::string newPhraseCode_;
  std::optional<std::string> editingPhraseId_;
  bool phraseSheetRequested_ = false;

  std::optional<core::Language> currentInputLanguage_;
  core::Language keyboardPreviewLanguage_ = core::Language::mvf;
  std::map<std::string, bool> packInstalled_;
  std::map<std::string, std::string> packVersion_;
  std::string packDirectory_;
  std::vector<std::string> bundledPacks_;
  std::int64_t crashLogBytes_ = 0;
  std::vector<LayoutSummary> layoutSummaries_;
  std::string layoutsDirectory_;
  std::vector<core::UserPhrase> phrases_;
  std::vector<MicDevice> micDevices_;
  std::string engineVersion_;

  bool loggedIn_ = false;
  core::AccountSessionState accountState_ = core::AccountSessionState::loading();
  std::string accountSummary_;
  std::int64_t accountRequestGeneration_ = 0;

  struct Observation {
    platform::NotificationCenter* center;
    platform::NotificationCenter::ObserverId id;
  };
  std::vector<Observation> observations_;
  // Held weakly by replies and queued notifications; reset when the model goes.
  std::shared_ptr<SettingsModel*> life_ = std::make_shared<SettingsModel*>(this);
};

}  // namespace tolv::app
