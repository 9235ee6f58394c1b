// The backup section's model against the loopback backup service, and its
// texts over fixed replies.
#include "TolvType/Settings/Backup/backup_tab_model.h"

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/tests/Settings/Backup/cloud_backup_service.h"

namespace tolv::app {
namespace {

using core::Language;
using Key = core::SettingsKey;
using Kind = core::AccountSessionState::Kind;

// The model talks to the loopback service through the real calls unless a test swaps one out.
// Replies need both the Qt loop and the queue, so tests wait with settle() for a state or with
// settleFor() for a stretch of time.
class BackupTabModelTest : public testing::CloudBackupTest {
 protected:
  void SetUp() override {
    CloudBackupTest::SetUp();
    model = std::make_unique<BackupTabModel>(environment());
  }
  // Made anew at each call, so a test can change one entry and build a second model beside the
  // fixture's.
  BackupTabModel::Environment environment() {
    BackupTabModel::Environment environment;
    environment.settings = settings;
    // Looked up at each call, so a test can change the account under a living model.
    environment.accountState = [this] { return state ? *state : sessionState(); };
    environment.backup = calls;
    // Keeps each question for the test to read. A returned string accepts, even an empty one, and
    // nullopt declines.
    environment.confirm = [this](const ConfirmQuestion& question) -> std::optional<std::string> {
      asked.push_back(question);
      if (!answer) return std::nullopt;
      return std::string();
    };
    environment.mainQueue = &queue;
    return environment;
  }
  // Waits for the status line to become `text`.
  void settleOn(const std::string& text) {
    EXPECT_TRUE(settle([&] { return model->statusLine() == text; })) << model->statusLine();
  }

  // Replaces the account store's state when set.
  std::optional<core::AccountSessionState> state;
  std::vector<ConfirmQuestion> asked;
  bool answer = true;
  std::unique_ptr<BackupTabModel> model;
};

TEST_F(BackupTabModelTest, ReloadSignedOutShowsNothingAndAsksNothing) {
  session.signOut();
  model->reload();
  // That no request is made can be shown only by giving a mistaken one time to arrive.
  settleFor();
  EXPECT_FALSE(model->loggedIn());
  EXPECT_EQ(model->accountState(), core::AccountSessionState::signedOut());
  EXPECT_TRUE(model->cloud().empty());
  EXPECT_TRUE(server.requests.empty());
}

TEST_F(BackupTabModelTest, ReloadCopiesTheSettingsWithoutWritingThemAndFetchesOnlyOnline) {
  signIn();
  settings->setBackedUpLanguages({Language::bo, Language::zh});
  settings->set(Key::lastAutoBackupAt, 1797508800.0);
  settings->set(Key::offlineMode, true);
  model->reload();
  settleFor();
  EXPECT_TRUE(model->loggedIn());
  EXPECT_EQ(model->backedUpCodes(), (std::vector<std::string>{"bo", "zh"}));
  EXPECT_EQ(model->lastAutoBackupAt(), 1797508800.0);
  EXPECT_TRUE(server.requests.empty());
  // Loading the settings into the model must not write them back: a key that was merely read would
  // then count as set by the user.
  const auto touched = settings->touchedKeys();
  EXPECT_EQ(std::ranges::count(touched, std::string(Key::autoBackup.key)), 0);

  // A change made through the model, by contrast, is stored at once.
  model->setAutoBackup(true);
  EXPECT_TRUE(settings->get(Key::autoBackup));

  settings->set(Key::offlineMode, false);
  model->reload();
  settleOn("No cloud backup yet");
  EXPECT_EQ(requestLines(), (std::vector<std::string>{"GET /api/v1/backup"}));
  EXPECT_FALSE(model->busy());
}

TEST_F(BackupTabModelTest, TheCloudListIsKeyedByLanguageAndCounted) {
  signIn();
  stored = {{"zh", "a"}, {"bo", "bb"}, {"mvf", "ccc"}};
  model->reload();
  settleOn("3 languages in the cloud");
  ASSERT_EQ(model->cloud().size(), 3u);
  EXPECT_EQ(model->cloud().at("mvf").sizeBytes, 3);

  failing = {""};
  // From here on the service answers each request with an error.
  server.reply = [](const Request&) { return Reply{500, R"({"detail":"down"})"}; };
  model->refreshList();
  EXPECT_TRUE(settle([&] { return !model->busy(); }));
  EXPECT_NE(model->statusLine(), "3 languages in the cloud");
  // A failed refresh changes the status line but keeps the last list, so a short outage does not
  // look like lost backups.
  EXPECT_EQ(model->cloud().size(), 3u);
}

TEST_F(BackupTabModelTest, ABackupReportsItsSizeMarksTheLanguageAndRefreshesTheList) {
  signIn();
  model->reload();
  settleOn("No cloud backup yet");
  model->backup(Language::zh);
  // Set within the call itself, before a reply can arrive.
  EXPECT_EQ(model->statusLine(), "Backing up Chinese…");
  EXPECT_TRUE(model->busy());
  // This text is passing: the list refresh that follows a backup replaces it with the count. The
  // wait therefore stops at the prefix, and the full line is compared before the loop turns again.
  EXPECT_TRUE(settle([&] { return model->statusLine().starts_with("Chinese backed up("); }))
      << model->statusLine();
  EXPECT_EQ(model->statusLine(),
            "Chinese backed up(" + BackupTabModel::sizeText(stored.at("zh").size()) + ")");
  EXPECT_EQ(model->backedUpCodes(), (std::vector<std::string>{"zh"}));
  // Comes without a reload() by the test: a finished backup fetches the list by itself.
  settleOn("1 languages in the cloud");
  EXPECT_TRUE(model->cloud().contains("zh"));

  failing = {"bo"};
  model->backup(Language::bo);
  EXPECT_TRUE(settle([&] { return model->statusLine().starts_with("Backup failed: "); }))
      << model->statusLine();
}

TEST_F(BackupTabModelTest, ARestoreThatReplacesTheLearnedWordsAsksFirst) {
  signIn();
  model->backup(Language::zh);
  settleOn("1 languages in the cloud");

  // Merging is the initial setting and keeps the learned words, so no question is asked.
  model->restore(Language::zh);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(model->statusLine(), "Restoring Chinese…");
  settleOn("Chinese restored: model✓ settings✓ 0 phrases");

  model->setRestoreMerge(false);
  answer = false;
  // Counted before the declined restore, to show afterwards that nothing was sent.
  const auto requests = server.requests.size();
  model->restore(Language::zh);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Full-Replacement Restore");
  EXPECT_EQ(asked[0].confirm, "Replace & Restore");
  EXPECT_EQ(asked[0].intent, ConfirmationIntent::destructive);
  // Declining leaves no mark: the line still tells of the earlier restore.
  EXPECT_EQ(model->statusLine(), "Chinese restored: model✓ settings✓ 0 phrases");
  EXPECT_FALSE(model->busy());
  settleFor();
  EXPECT_EQ(server.requests.size(), requests);

  answer = true;
  // Merging is still off, so the question comes again and is now accepted. The dash in the line
  // below marks a part that was left out.
  model->setRestoreSettings(false);
  model->restore(Language::zh);
  settleOn("Chinese restored: model✓ settings— 0 phrases");
}

TEST_F(BackupTabModelTest, TheRestoreLineNamesEachPartAndAnUnconfirmedSave) {
  struct Case {
    const char* name;
    core::BackupSyncer::RestoreResult result;
    std::string line;
  };
  // The fields are model restored, how surely it was saved, settings restored and number of
  // phrases. The ending about the save appears for `unconfirmed` alone; a durable save adds
  // nothing, nor does a restore without a model.
  const Case cases[] = {
      {"unconfirmed",
       {true, core::ModelCommitDurability::unconfirmed, false, 0, ""},
       "Chinese restored: model✓ settings— 0 phrases · Save not yet confirmed"},
      {"nothing but phrases",
       {false, std::nullopt, false, 12, ""},
       "Chinese restored: model— settings— 12 phrases"},
      {"durable",
       {true, core::ModelCommitDurability::durable, true, 3, ""},
       "Chinese restored: model✓ settings✓ 3 phrases"},
  };
  // Without a session, restore() would stop at the account state and never reach the call replaced
  // below.
  signIn();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fixed = environment();
    fixed.backup.restore = [&c](Language, BackupCalls::RestoreOptions, const auto&, auto completion) {
      // Completes inside the call, but the model takes the result on its queue, which is why the
      // queue is run before the line is read.
      completion(c.result);
    };
    BackupTabModel restoring(std::move(fixed));
    restoring.restore(Language::zh);
    queue.runPending();
    EXPECT_EQ(restoring.statusLine(), c.line);
  }
}

TEST_F(BackupTabModelTest, ARestoreFailureIsShown) {
  signIn();
  // Nothing is stored for this language, so the service has no backup to hand out.
  model->restore(Language::bo);
  EXPECT_TRUE(settle([&] { return model->statusLine().starts_with("Restore failed: "); }))
      << model->statusLine();
}

TEST_F(BackupTabModelTest, AReplyForAnotherSessionIsDroppedAndTheNextRefreshEmptiesTheLists) {
  signIn(7);
  stored = {{"zh", "a"}};
  model->reload();
  settleOn("1 languages in the cloud");

  onRequest = [this](const Request&) {
    onRequest = nullptr;
    signIn(8);
  };
  model->backup(Language::bo);
  // Time enough for the reply to arrive and be dropped. The model does not tidy up at that point:
  // it stays busy, with the old line and list.
  settleFor(300);
  EXPECT_EQ(model->statusLine(), "Backing up Tibetan…");
  EXPECT_TRUE(model->busy());
  EXPECT_EQ(model->cloud().size(), 1u);

  // Here the model notices that the account is another one and clears the list, the busy state and
  // the line, so nothing of the first account shows under the second.
  model->refreshAccountState();
  EXPECT_TRUE(model->cloud().empty());
  EXPECT_FALSE(model->busy());
  EXPECT_EQ(model->statusLine(), "");
  EXPECT_TRUE(model->loggedIn());
}

TEST_F(BackupTabModelTest, TheHistoryShowsOnlyForTheSheetThatAskedForIt) {
  signIn();
  stored = {{"zh", "abc"}, {"bo", "de"}};
  model->openHistory(Language::zh);
  EXPECT_EQ(model->historySheet(), Language::zh);
  EXPECT_TRUE(model->busy());
  ASSERT_TRUE(settle([&] { return !model->history().empty(); }));
  ASSERT_EQ(model->history().size(), 2u);
  EXPECT_EQ(model->history()[0].id, 2);
  // The length of the stored "abc".
  EXPECT_EQ(model->history()[0].sizeBytes, 3);
  EXPECT_FALSE(model->busy());

  struct Case {
    const char* name;
    std::optional<Language> sheetMeanwhile;
  };
  for (const auto& c : {Case{"closed", std::nullopt}, Case{"switched", Language::mvf}}) {
    SCOPED_TRACE(c.name);
    model->openHistory(Language::bo);
    // Runs before the loop turns, so the sheet has changed by the time the reply for bo arrives.
    model->setHistorySheet(c.sheetMeanwhile);
    settleFor(300);
    // Holds for the switched sheet too: versions of bo must not appear under mvf.
    EXPECT_TRUE(model->history().empty());
    EXPECT_EQ(model->historySheet(), c.sheetMeanwhile);
  }
  // The requests were sent all the same; it is their replies that were dropped.
  EXPECT_EQ(requestLines().back(), "GET /api/v1/backup/bo/history");

  failing = {"zh"};
  model->openHistory(Language::zh);
  EXPECT_TRUE(settle([&] { return !model->busy(); }));
  EXPECT_TRUE(model->history().empty());
  // A failed history leaves the section's status line alone and ends with an empty list and a
  // model that is not busy.
  EXPECT_EQ(model->statusLine(), "");
}

TEST_F(BackupTabModelTest, DeletingAsksAndThenUnmarksTheLanguage) {
  signIn();
  model->backup(Language::zh);
  settleOn("1 languages in the cloud");

  answer = false;
  // Serves twice: as the count that must not grow after the declined question, and below as the
  // index of the first request after the accepted one.
  const auto requests = server.requests.size();
  model->remove(Language::zh);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Delete the cloud backup for Chinese");
  EXPECT_EQ(asked[0].confirm, "Delete");
  settleFor();
  EXPECT_EQ(server.requests.size(), requests);

  answer = true;
  model->remove(Language::zh);
  // A passing line again, soon replaced by the refreshed list's text.
  EXPECT_TRUE(settle([&] { return model->statusLine() == "Deleted the cloud backup for Chinese"; }))
      << model->statusLine();
  EXPECT_TRUE(model->backedUpCodes().empty());
  settleOn("No cloud backup yet");
  // Picked by index because the list request follows the deletion and is the last one.
  EXPECT_EQ(requestLines()[requests], "DELETE /api/v1/backup/zh");
}

TEST_F(BackupTabModelTest, WithoutASignedInSessionActionsOnlyShowTheAccountState) {
  struct Case {
    const char* name;
    core::AccountSessionState state;
    bool loggedIn;
    std::string status;
  };
  const Case cases[] = {
      {"signed out", core::AccountSessionState::signedOut(), false, ""},
      {"loading", core::AccountSessionState::loading(), false, "Reading sign-in status…"},
      {"failed", core::AccountSessionState::failed(core::AiError{"keychain locked", 0, std::nullopt}), false,
       "keychain locked"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the session for a model that already exists, so each action has to look at the
    // account again.
    state = c.state;
    model->openHistory(Language::zh);
    model->backup(Language::zh);
    model->restore(Language::zh);
    model->remove(Language::zh);
    model->refreshList();
    EXPECT_EQ(model->loggedIn(), c.loggedIn);
    // A failed account state shows its own message, and signed out shows none; the actions add no
    // text of their own.
    EXPECT_EQ(model->statusLine(), c.status);
    EXPECT_FALSE(model->historySheet());
    EXPECT_FALSE(model->busy());
  }
  // One wait after the loop covers the requests of all three cases.
  settleFor();
  EXPECT_TRUE(server.requests.empty());
  EXPECT_TRUE(asked.empty());
}

TEST(BackupTabModelTexts, SizesGoFromBytesToKilobytesToMegabytes) {
  struct Case {
    std::int64_t bytes;
    const char* text;
  };
  // The unit is chosen before rounding: 1048575 is below a megabyte, so it is shown in kilobytes,
  // and 1023.999 rounds up to "1024 KB". Kilobytes are whole numbers, megabytes have one decimal.
  for (const auto& c : {Case{0, "0 B"}, Case{1023, "1023 B"}, Case{1024, "1 KB"}, Case{1536, "2 KB"},
                        Case{1048575, "1024 KB"}, Case{1048576, "1.0 MB"}, Case{5767168, "5.5 MB"}}) {
    EXPECT_EQ(BackupTabModel::sizeText(c.bytes), c.text) << c.bytes;
  }
}

// Shanghai is eight hours ahead of UTC, so 12:00:59 becomes 20:00:59. The seconds are cut off and
// not rounded, which gives 20:00.
TEST(BackupTabModelTexts, DatesAreMinutesInTheLocalTimeZone) {
  const char* before = std::getenv("TZ");
  // Copied, because setenv may make the pointer from getenv invalid.
  const std::string saved = before != nullptr ? before : "";
  setenv("TZ", "Asia/Shanghai", 1);
  // Makes the C library take up the new TZ; it is called again at the end for the restored one.
  tzset();
  // 2026-12-17 12:00:59 UTC.
  EXPECT_EQ(BackupTabModel::dateText(1797508859), "2026-12-17 20:00");
  // An unset TZ stands for the system's zone and an empty one does not, so an unset variable is
  // removed again and not set to "".
  if (before != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace tolv::app
