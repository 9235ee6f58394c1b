// A language's row in the cloud-backup card over a backup model with held
// replies.
#include "TolvType/Settings/Backup/backup_lang_row_new.h"

#include <gtest/gtest.h>
#include <QUuid>

#include "Platform/Scheduling/manual_scheduler.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/Account/account_test_support.h"
#include "TolvCore/tests/Backend/backend_test_support.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Settings/Backup/backup_tab_model.h"
#include "TolvType/tests/Settings/kit_children.h"

namespace tolv::app {
namespace {

using core::Language;
using CloudBackup = BackupTabModel::CloudBackup;

// List replies are held until answerList() is called, and uploads are noted but never answered, so
// a test can keep the model loading or busy while it looks at rows.
class BackupLangRowNewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::testing::installBuildBundle();
    // Fixes the captions' language; TearDown sets it back, since it applies to the whole process.
    core::L10n::apply(core::UiLanguage::en);
    folder =
        core::testing::testFolder("lang-row-" + QUuid::createUuid().toString(QUuid::Id128).toStdString());
    BackupTabModel::Environment environment;
    environment.settings =
        std::make_shared<core::ImeSettings>(platform::UserDefaults::atFile(folder / "defaults.ini"), false);
    environment.accountState = [this] { return core::AccountSessionState::signedIn(identity); };
    environment.backup.list = [this](const auto&, auto completion) { pendingList = completion; };
    // The completion is dropped, so the model stays busy once a backup has started.
    environment.backup.upload = [this](Language language, const auto&, auto) { uploads.push_back(language); };
    environment.mainQueue = &queue;
    model = std::make_unique<BackupTabModel>(std::move(environment));
  }
  void TearDown() override { core::L10n::apply(core::UiLanguage::zh); }

  // Needs a reload() before it, which fills `pendingList`. The reply reaches the model through its
  // queue, so the queue has to run before the model is read.
  void answerList(std::vector<CloudBackup> list) {
    pendingList(std::move(list));
    queue.runPending();
  }
  // One state per button, in the order the row holds them; the first one is the backup button.
  static std::vector<bool> enabled(const QWidget& row) {
    std::vector<bool> states;
    for (auto* button : testing::kitChildren<WeButton>(row)) states.push_back(button->isEnabled());
    return states;
  }

  std::filesystem::path folder;
  core::AccountSessionIdentity identity =
      *core::AccountSessionIdentity::make(core::testing::accountToken(7), 1, false);
  platform::ManualScheduler queue;
  BackupCalls::Completion<std::vector<CloudBackup>> pendingList;
  std::vector<Language> uploads;
  std::unique_ptr<BackupTabModel> model;
};

TEST_F(BackupLangRowNewTest, CaptionAndButtonsFollowTheCloudListAndTheBusyModel) {
  struct Case {
    const char* name;
    bool listed;
    std::vector<CloudBackup> cloud;
    Language language;
    const char* caption;
    std::vector<bool> enabled;
  };
  // 1'048'576 bytes is the smallest size shown in megabytes, and 1023 the largest shown in plain
  // bytes.
  const CloudBackup mvf{"mvf", 1'048'576, "", "", "2024-05-01T09:30:12Z"};
  const CloudBackup zh{"zh", 1023, "", "", ""};
  // The cases share one model, so their order counts: the first list can be loading only before a
  // list has been answered. With no backup of its own a language can just be backed up; the other
  // three buttons need one.
  const Case cases[] = {
      {"first list loading", false, {}, Language::mvf, "Loading…", {false, false, false, false}},
      {"nothing in the cloud", true, {}, Language::mvf, "No cloud backup yet", {true, false, false, false}},
      {"a backup in the cloud",
       true,
       {mvf, zh},
       Language::mvf,
       "Cloud 1.0 MB · 2024-05-01 09:30",
       {true, true, true, true}},
      {"without a time", true, {mvf, zh}, Language::zh, "Cloud 1023 B · —", {true, true, true, true}},
      {"another language's backup",
       true,
       {mvf},
       Language::bo,
       "No cloud backup yet",
       {true, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model->reload();
    if (c.listed) answerList(c.cloud);
    // Built after the model has reached the case's state, so the row has to read that state when
    // it is made and not wait for a change.
    BackupLangRowNew row(*model, c.language);
    const auto rows = testing::kitChildren<WeRow>(row);
    ASSERT_EQ(rows.size(), 1u);
    const auto* kitRow = rows.front();
    ASSERT_NE(kitRow, nullptr);
    EXPECT_EQ(kitRow->title(), QString::fromStdString(core::displayName(c.language)));
    EXPECT_EQ(kitRow->captionText()->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(enabled(row), c.enabled);
    // Answers the request still held, so that the next case does not start with a model that is
    // loading.
    if (!c.listed) answerList({});
  }
}

TEST_F(BackupLangRowNewTest, ABackupRunningDisablesEveryButtonOfEveryLanguage) {
  model->reload();
  // With these backups all four buttons of mvf and zh would be enabled, so the disabled ones below
  // come from the running backup.
  answerList({{"mvf", 10, "", "", ""}, {"zh", 10, "", "", ""}});
  BackupLangRowNew mvf(*model, Language::mvf);
  testing::kitChildren<WeButton>(mvf).front()->click();
  EXPECT_EQ(uploads, std::vector<Language>{Language::mvf});
  ASSERT_TRUE(model->busy());
  // Fresh rows are made for the language being backed up, for another with a backup and for one
  // without: busy belongs to the model, not to a row.
  for (const auto language : {Language::mvf, Language::zh, Language::bo}) {
    BackupLangRowNew row(*model, language);
    EXPECT_EQ(enabled(row), (std::vector<bool>{false, false, false, false}));
  }
}

}  // namespace
}  // namespace tolv::app
