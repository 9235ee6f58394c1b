/*
 * Tests how the settings model mirrors its store: assignments write through and post their key,
 * while a reload takes values in without writing, posting or signalling. Changes from outside,
 * such as a settings notification, an account change or a profile reply, are put on a queue and
 * take effect when the test runs it. Many tests therefore act, run the queue and then compare the
 * model, the store and the list of posted keys. Others cover which store may drive the windows,
 * which profile replies are dropped, and the list of applications that start in Latin input.
 */
#include "TolvType/Settings/settings_model.h"

#include <functional>
#include <memory>
#include <set>

#include <gtest/gtest.h>
#include <QProcess>
#include <QSignalSpy>

#include "Platform/Files/folders.h"
#include "Platform/Notifications/notification_center.h"
#include "Platform/Scheduling/manual_scheduler.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Account/account_session_identity.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/tests/Account/account_test_support.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/tests/Settings/settings_model_fixture.h"

namespace tolv::app {
namespace {

using Key = core::SettingsKey;
using core::AccountSessionState;
using testing::SettingsModelTest;

core::AiError offlineError() {
  core::AiError error;
  error.message = "offline";
  return error;
}

// Assigns a plain setting its own value and records what the store heard.
struct PlainAssignment {
  // Both references must outlive this object; posted is the fixture's own list, emptied before
  // each assignment.
  SettingsModel& model;
  std::vector<std::string>& posted;
  // The keys assigned so far, compared with the whole settings table at the end of the test. Holds
  // views only, so the key strings must stay alive.
  std::set<std::string_view> seen;

  // Called with every key of the table. Keys that are not plain settings compile to nothing here
  // and are not marked as seen, so they have to be covered by the named setters or the list of
  // exceptions.
  template <class K>
  void operator()(K key) {
    if constexpr (PlainSetting<K>) {
      SCOPED_TRACE(std::string(key.key));
      posted.clear();
      seen.insert(key.key);
      // Assigns the value already held, so the expected post shows that the model does not
      // suppress unchanged values.
      model.setSetting(key, model.setting(key));
      // The welcome page alone writes whether onboarding is done.
      const auto expected =
          key.key == Key::onboardingDone.key ? std::vector<std::string>{} : std::vector{std::string(key.key)};
      EXPECT_EQ(posted, expected);
    }
  }
};

TEST_F(SettingsModelTest, EveryMirroredSettingPostsItsKeyOnEveryAssignment) {
  PlainAssignment assign{*model, posted, {}};
// Expands to one call of assign per row of the settings table, so a new row is covered without
// touching this test.
#define TOLV_ASSIGN(property, typedKey, onReset, backupPlace) assign(Key::property);
  TOLV_SETTINGS(TOLV_ASSIGN)
#undef TOLV_ASSIGN

  struct Named {
    std::string_view key;
    std::function<void(SettingsModel&)> assign;
  };
  // Settings with a setter of their own on the model. Like the plain ones, each is given back its
  // current value and must post its key.
  const Named named[] = {
      {Key::uiLanguage.key, [](SettingsModel& m) { m.setUiLanguage(m.uiLanguage()); }},
      {Key::candidateFontSize.key, [](SettingsModel& m) { m.setCandidateFontSize(m.candidateFontSize()); }},
      {Key::zhFuzzyMask.key, [](SettingsModel& m) { m.setZhFuzzyMask(m.zhFuzzyMask()); }},
      {Key::clipboardLimit.key, [](SettingsModel& m) { m.setClipboardLimit(m.clipboardLimit()); }},
      {Key::apiBaseURL.key, [](SettingsModel& m) { m.setApiBaseURL(m.apiBaseURL()); }},
      {Key::updateFeedURL.key, [](SettingsModel& m) { m.setUpdateFeedURL(m.updateFeedURL()); }},
      {Key::voiceLanguage.key, [](SettingsModel& m) { m.setVoiceLanguage(m.voiceLanguage()); }},
      {Key::offlineAiLanguages.key,
       [](SettingsModel& m) { m.setOfflineAiLanguages(m.offlineAiLanguages()); }},
  };
  for (const auto& [key, assignNamed] : named) {
    SCOPED_TRACE(std::string(key));
    posted.clear();
    assignNamed(*model);
    EXPECT_EQ(posted, std::vector{std::string(key)});
    assign.seen.insert(key);
  }

  // The Latin-application actions write their list themselves.
  posted.clear();
  // Setting the list on the model alone posts nothing; addLatinApp() and removeLatinApp() are what
  // write it.
  model->setLatinAutoApps({"com.example.term"});
  EXPECT_TRUE(posted.empty());

  // Whatever the model leaves out is out on purpose: the input language is
  // chosen through the languages page, the rest is no setting of the window.
  const std::set<std::string_view> notMirrored{Key::inputLanguage.key,       Key::latinAutoApps.key,
                                               Key::perAppLatin.key,         Key::candidateTextScale.key,
                                               Key::phrasePresetsSeeded.key, Key::backedUpLangs.key,
                                               Key::statusBarOrigin.key,     Key::translateWindowFrame.key};
  for (const auto& row : core::settingsTable()) {
    // Exactly one of the two sets must contain each row. A new setting that is neither assigned
    // above nor listed as an exception fails here, and so does one that is both.
    EXPECT_NE(assign.seen.contains(row.key), notMirrored.contains(row.key)) << row.key;
  }
}

TEST_F(SettingsModelTest, ReloadTakesTheStoresValuesWithoutWritingThemBack) {
  // Written to the defaults underneath the store, so these values arrive without a post and
  // without marking a key as touched.
  ASSERT_TRUE(defaults->set(Key::keySound.key, true));
  ASSERT_TRUE(defaults->set(Key::skin.key, "desert"));
  ASSERT_TRUE(defaults->set(Key::hotkeyAiKey.key, "Q"));
  ASSERT_TRUE(defaults->set(Key::candidateFontSize.key, 40));
  ASSERT_TRUE(defaults->set(Key::offlineAiLanguages.key, nlohmann::json::array({"zh", "xx"})));
  // This one goes through the store, so the set of touched keys is not empty and the reload has
  // something to leave alone.
  settings->set(Key::gameMode, true);
  const auto touched = settings->touchedKeys();
  posted.clear();
  QSignalSpy appearance(model.get(), &SettingsModel::appearanceApplied);

  model->reload();

  EXPECT_TRUE(model->setting(Key::keySound));
  EXPECT_EQ(model->setting(Key::skin), core::CandidateSkin::desert);
  EXPECT_EQ(model->setting(Key::hotkeyAiKey), "q");  // through the store's sanitizer
  EXPECT_TRUE(model->setting(Key::gameMode));
  // The stored 40 is brought down to 32 on reading, and the unknown language "xx" is dropped from
  // the list below.
  EXPECT_EQ(model->candidateFontSize(), 32);
  EXPECT_EQ(model->offlineAiLanguages(), std::vector<std::string>{"zh"});
  // The cleaned values stay in the model: nothing is written back, so no key becomes touched.
  EXPECT_EQ(settings->touchedKeys(), touched);
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(appearance.count(), 0);
  EXPECT_EQ(environmentRefreshes, 1);
  EXPECT_FALSE(model->loading());
}

// The constructor neither takes in the stored settings nor refreshes the environment. Until the
// first reload() the getters return fixed defaults, the input language is empty and the account
// counts as loading.
TEST_F(SettingsModelTest, ValuesBeforeTheFirstReloadAreTheFallbacks) {
  EXPECT_EQ(model->setting(Key::candidateLayout), core::CandidateLayout::horizontal);
  EXPECT_EQ(model->setting(Key::keySoundVolume), 60);
  EXPECT_EQ(model->setting(Key::hotkeyZhPunctKey), ".");
  EXPECT_FALSE(model->setting(Key::onboardingDone));
  EXPECT_EQ(model->candidateFontSize(), 18);
  EXPECT_EQ(model->clipboardLimit(), 20);
  EXPECT_EQ(model->apiBaseURL(), "");
  EXPECT_EQ(model->selectedTab(), SettingsTab::input);
  EXPECT_EQ(model->keyboardPreviewLanguage(), core::Language::mvf);
  EXPECT_FALSE(model->currentInputLanguage());
  EXPECT_EQ(model->accountState(), AccountSessionState::loading());
  EXPECT_EQ(environmentRefreshes, 0);
}

TEST_F(SettingsModelTest, AChangeWrittenByAnotherProcessIsSeenAtTheNextReload) {
  model->reload();
  const auto touched = settings->touchedKeys();
  QProcess peer;
  // Another process writes to the same settings file, so neither this store nor the model is told
  // of it.
  peer.start(QStringLiteral(TOLV_TEST_SETTINGS_PEER),
             {"set", QString::fromStdString(file.string()), "zh.traditional", "true"});
  ASSERT_TRUE(peer.waitForFinished(30000));
  ASSERT_EQ(peer.exitCode(), 0);
  // The model still shows the old value, because it does not watch the file.
  EXPECT_FALSE(model->setting(Key::zhTraditional));

  model->reload();

  EXPECT_TRUE(model->setting(Key::zhTraditional));
  // A change made elsewhere is taken in but does not count as touched by this process.
  EXPECT_EQ(settings->touchedKeys(), touched);
}

// The fixture's store is not the process's shared one. Its model saves the appearance and the
// language but sends no window signals, though the interface language still changes for the whole
// process.
TEST_F(SettingsModelTest, AModelOverAnotherStoreDrivesNoWindowButAppliesTheLanguage) {
  QSignalSpy appearance(model.get(), &SettingsModel::appearanceApplied);
  QSignalSpy title(model.get(), &SettingsModel::windowTitleChanged);
  model->setSetting(Key::appearance, core::AppearanceMode::dark);
  model->setUiLanguage(core::UiLanguage::en);
  EXPECT_EQ(settings->get(Key::appearance), core::AppearanceMode::dark);
  EXPECT_EQ(settings->uiLanguage(), core::UiLanguage::en);
  EXPECT_EQ(core::L10n::current(), core::UiLanguage::en);
  EXPECT_EQ(appearance.count(), 0);
  EXPECT_EQ(title.count(), 0);
}

TEST_F(SettingsModelTest, AModelOverTheProcessStoreDrivesTheWindowsOnlyOutsideAReload) {
  // A second model, this time over the shared store, with the same callbacks and queue as the
  // fixture's.
  SettingsModel processModel(core::ImeSettings::shared(), operations(), &queue);
  QSignalSpy appearance(&processModel, &SettingsModel::appearanceApplied);
  QSignalSpy title(&processModel, &SettingsModel::windowTitleChanged);
  // Changed before the reload, so that the reload has a new appearance to take in and must still
  // not signal it.
  core::ImeSettings::shared()->set(Key::appearance, core::AppearanceMode::light);
  processModel.reload();
  EXPECT_EQ(appearance.count(), 0);
  EXPECT_EQ(title.count(), 0);

  processModel.setSetting(Key::appearance, core::AppearanceMode::dark);
  ASSERT_EQ(appearance.count(), 1);
  // The signal carries the new mode as its first argument.
  EXPECT_EQ(appearance.at(0).at(0).value<core::AppearanceMode>(), core::AppearanceMode::dark);
  processModel.setUiLanguage(core::UiLanguage::en);
  ASSERT_EQ(title.count(), 1);
  EXPECT_EQ(title.at(0).at(0).value<std::string>(),
            core::L10n::t("settings.windowTitle", core::UiLanguage::en));
  // The shared store outlives this test, so its settings must be put back.
  core::ImeSettings::shared()->resetToDefaults();
}

TEST_F(SettingsModelTest, ChangingTheTibetanVariantRelistsTheLayoutsAtOnce) {
  // Looks up the file of the "bo" layout in the current list. The text returned when there is none
  // makes a failed comparison readable.
  const auto tibetanFile = [&] {
    for (const auto& summary : model->layoutSummaries()) {
      if (summary.code == "bo") return summary.file;
    }
    return std::string("<none>");
  };
  model->setSetting(Key::boVariant, core::BoKeyboardVariant::sambhota);
  EXPECT_EQ(tibetanFile(), "bo_sambhota.json");
  model->setSetting(Key::boVariant, core::BoKeyboardVariant::monlam);
  EXPECT_EQ(tibetanFile(), "bo.json");
}

// Every notification refreshes the input language. The local recognition settings are re-read only
// when the key is missing, is "*" or is one of their own.
TEST_F(SettingsModelTest, SettingsNotificationsRefreshOnlyTheInputLanguageAndLocalRecognition) {
  struct Case {
    const char* name;
    std::optional<std::string> key;
    bool refreshesRecognition;
  };
  const Case cases[] = {
      {"appearance", "ui.appearance", false},
      {"no key", std::nullopt, true},
      {"reset", "*", true},
      {"recognition switch", "offline_ai_enabled", true},
      {"recognition languages", "offline_ai_languages", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(defaults->set(Key::inputLanguage.key, "zh"));
    model->reload();
    // The value flips from round to round, because each reload picks up what the round before left
    // in the defaults. The expectation is therefore relative to it.
    const bool before = model->setting(Key::offlineAiEnabled);
    // Written underneath the store, so the model can learn of it only through the notification
    // posted below.
    ASSERT_TRUE(defaults->set(Key::offlineAiEnabled.key, !before));
    ASSERT_TRUE(defaults->set(Key::inputLanguage.key, "bo"));
    const auto touched = settings->touchedKeys();
    platform::UserInfo info;
    if (c.key) info["key"] = *c.key;
    // Sent in the name of the model's own store; the next test shows that another sender is
    // ignored.
    center.post(std::string(core::ImeSettings::didChangeNotification), settings.get(), info);
    posted.clear();
    EXPECT_EQ(queue.pendingCount(), 1u) << "applied on the main queue";
    queue.runPending();
    EXPECT_EQ(model->currentInputLanguage(), core::Language::bo);
    EXPECT_EQ(model->setting(Key::offlineAiEnabled), c.refreshesRecognition ? !before : before);
    // A refresh only reads. Writing back here would post again and could go on without end.
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(settings->touchedKeys(), touched);
  }
}

TEST_F(SettingsModelTest, NotificationsOfAnotherStoreAreIgnored) {
  // Shares the defaults and the notification centre with the model's store, so the sender is all
  // that tells them apart. Its post must not even queue any work.
  core::ImeSettings other(defaults, true, &center);
  other.set(Key::offlineAiEnabled, true);
  EXPECT_EQ(queue.runPending(), 0);
  EXPECT_FALSE(model->setting(Key::offlineAiEnabled));
}

TEST_F(SettingsModelTest, OnlyTheNewestProfileReplyForTheSameIdentityLands) {
  session = signedIn(7, 1);
  model->refreshAccount(false);
  // A second request while the first is still open makes the first one outdated, although the
  // account has not changed.
  model->refreshAccount(false);
  ASSERT_EQ(profileRequests.size(), 2u);
  EXPECT_TRUE(model->loggedIn());
  EXPECT_EQ(model->accountSummary(), core::L10n::t("account.summary.loading"));

  // The replies arrive in reverse order. The newer one is shown, and the older one must not
  // overwrite it.
  profileRequests[1](core::EndUserProfile{7, "138****0000", std::nullopt});
  profileRequests[0](core::EndUserProfile{7, "old", std::nullopt});
  queue.runPending();
  EXPECT_EQ(model->accountSummary(), "138****0000");

  // A renewed token of the same account is another identity.
  model->refreshAccount(false);
  // The identity changes between request and reply. The reply is dropped, and the summary stays at
  // "loading", where the refresh had put it.
  session = signedIn(7, 2);
  profileRequests[2](core::EndUserProfile{7, "stale", std::nullopt});
  queue.runPending();
  EXPECT_EQ(model->accountSummary(), core::L10n::t("account.summary.loading"));
}

TEST_F(SettingsModelTest, AccountStatesShowTheirSummary) {
  session = AccountSessionState::signedOut();
  model->refreshAccount(false);
  EXPECT_EQ(model->accountSummary(), core::L10n::t("account.summary.anonymous"));
  EXPECT_FALSE(model->loggedIn());

  session = AccountSessionState::failed(core::accountSessionFailure("keychain"));
  // Passing true asks for a retry of the failed session, counted once. The summary is then the
  // session's own error message.
  model->refreshAccount(true);
  EXPECT_EQ(retries, 1);
  EXPECT_EQ(model->accountSummary(), session.requestError()->message);

  session = signedIn(3, 1);
  model->refreshAccount(false);
  profileRequests.back()(offlineError());
  // The user signs out while the request is open, so its error is no longer of interest. Nothing
  // refreshes the account here, so the summary still shows the state before.
  session = AccountSessionState::signedOut();
  queue.runPending();
  EXPECT_EQ(model->accountSummary(), core::L10n::t("account.summary.loading"));  // dropped: signed out
}

TEST_F(SettingsModelTest, AFailedProfileFetchShowsTheErrorAndRereadsTheState) {
  session = signedIn(3, 1);
  model->refreshAccount(false);
  // The identity is unchanged, so this error is shown, and a failed profile request does not sign
  // the user out.
  profileRequests.back()(offlineError());
  queue.runPending();
  EXPECT_EQ(model->accountSummary(), core::L10n::t("account.summary.failed", "offline"));
  EXPECT_TRUE(model->loggedIn());
}

TEST_F(SettingsModelTest, AnAccountChangeRefreshesOnTheMainQueueWhileTheModelLives) {
  session = signedIn(5, 1);
  platform::NotificationCenter::local().post(std::string(core::AccountTokenStore::didChangeNotification),
                                             nullptr);
  // The notification only queues the refresh; the profile request is made when the queue runs.
  EXPECT_TRUE(profileRequests.empty());
  queue.runPending();
  EXPECT_EQ(profileRequests.size(), 1u);

  platform::NotificationCenter::local().post(std::string(core::AccountTokenStore::didChangeNotification),
                                             nullptr);
  // The refresh is already queued when the model goes away. It must then do nothing, which the
  // unchanged number of requests confirms.
  model.reset();
  EXPECT_NO_FATAL_FAILURE(queue.runPending());
  EXPECT_EQ(profileRequests.size(), 1u);
}

TEST_F(SettingsModelTest, ChoosingAnInputLanguageSkipsLatinAndLanguagesTheEditionHides) {
  // Latin cannot be chosen as the input language: the call is ignored and the current language
  // stays empty.
  model->selectInputLanguage(core::Language::latin);
  EXPECT_FALSE(model->currentInputLanguage());
  model->selectInputLanguage(core::Language::zh);
  EXPECT_EQ(model->currentInputLanguage(), core::Language::zh);
  EXPECT_EQ(model->keyboardPreviewLanguage(), core::Language::zh);
  EXPECT_EQ(settings->inputLanguage(), core::Language::zh);

  // This edition leaves out "bo", so choosing it changes neither the preview nor the store, and
  // both stay at "zh".
  core::testing::installEdition("mongolian");
  model->selectInputLanguage(core::Language::bo);
  EXPECT_EQ(model->keyboardPreviewLanguage(), core::Language::zh);
  EXPECT_EQ(settings->inputLanguage(), core::Language::zh);
  // The edition is set for the whole process, so the full one is put back for the tests that
  // follow.
  core::testing::installEdition("full");
}

TEST_F(SettingsModelTest, LatinAppsAreAddedTrimmedOnceAndRemovedExactly) {
  model->setNewLatinApp("  com.example.Term\t");
  // The surrounding spaces and the tab are cut off before storing, and the input field is emptied
  // because something was added.
  model->addLatinApp(model->newLatinApp());
  EXPECT_EQ(model->latinAutoApps(), std::vector<std::string>{"com.example.Term"});
  EXPECT_EQ(model->newLatinApp(), "");

  model->setNewLatinApp("com.example.Term");
  posted.clear();
  // Already in the list, so nothing is written; the same goes for the next call, whose text is
  // blank once trimmed.
  model->addLatinApp("com.example.Term");
  model->addLatinApp(" \t ");
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(model->newLatinApp(), "com.example.Term") << "kept when nothing was added";

  model->addLatinApp("com.example.term");  // case matters
  EXPECT_EQ(settings->latinAutoApps(), (std::vector<std::string>{"com.example.Term", "com.example.term"}));

  posted.clear();
  model->removeLatinApp(" com.example.term");  // no trimming: nothing matches, still written
  EXPECT_EQ(posted, std::vector<std::string>{"latin_auto_apps"});
  model->removeLatinApp("com.example.term");
  EXPECT_EQ(model->latinAutoApps(), std::vector<std::string>{"com.example.Term"});
  EXPECT_EQ(settings->latinAutoApps(), model->latinAutoApps());
}

// A reload replaces the model's list with the stored one, so the second entry is still there only
// if addLatinApp() wrote it, and wrote it behind the first.
TEST_F(SettingsModelTest, AnAddedLatinAppIsStoredAndSurvivesAReload) {
  settings->setLatinAutoApps({"com.example.a"});
  model->reload();
  EXPECT_EQ(model->latinAutoApps(), std::vector<std::string>{"com.example.a"});
  model->addLatinApp("com.example.b");
  model->reload();
  EXPECT_EQ(model->latinAutoApps(), (std::vector<std::string>{"com.example.a", "com.example.b"}));
}

TEST_F(SettingsModelTest, ABindingAssignsThroughTheModelAndHearsItsChanges) {
  QObject context;
  int heard = 0;
  const auto binding = model->binding(Key::statusBar);
  // The observer is tied to the context object, as with Qt connections.
  binding.observe(&context, [&] { ++heard; });
  binding.set(false);
  // Setting through the binding writes to the store, and get() on the same binding sees it without
  // a reload.
  EXPECT_FALSE(settings->get(Key::statusBar));
  EXPECT_FALSE(binding.get());
  model->reload();
  // Asks for at least two calls over the assignment and the reload, leaving open how many each of
  // them makes.
  EXPECT_GT(heard, 1);
}

}  // namespace
}  // namespace tolv::app
