// The settings model's personal-dictionary actions on the real engine, over a
// registry whose packs folder links the built Cyrillic Mongolian folder.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Platform/Files/file_reading.h"
#include "Platform/Notifications/notification_center.h"
#include "Platform/Scheduling/manual_scheduler.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/Registry/engine_registry.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {
namespace {

namespace fs = std::filesystem;
using core::Language;

// Runs the settings model's export, import and reset of learned words against a real engine
// registry in a scratch folder. Scripted answers stand in for the file panels and the confirmation
// question, and what the model offered or asked is recorded. Exports and imports are checked as
// soon as they return, whereas a reset reports through the manual queue and needs finishReset
// before its outcome can be read. Outcomes are checked through the model's message, the files
// written and the words the engine itself exports.
const fs::path kLangdata = TOLV_TEST_LANGDATA;
constexpr std::string_view kWord = "монголжуу";

class UserModelActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A build without the language data skips these tests instead of failing them.
    if (!fs::exists(kLangdata / "mn_cyrl")) GTEST_SKIP() << "the language folders were not built";
    core::testing::installEdition("full");
    ASSERT_TRUE(scratch.isValid());
    root = fs::path(scratch.path().toStdString());
    const auto pack = root / "packs" / "mn_cyrl";
    fs::create_directories(pack);
    // Links the entries into a real folder instead of linking the folder itself, so a file newly
    // created beside them lands in the scratch folder and not in the built data.
    for (const auto& entry : fs::directory_iterator(kLangdata / "mn_cyrl"))
      fs::create_symlink(entry.path(), pack / entry.path().filename());
    settings = std::make_shared<core::ImeSettings>(platform::UserDefaults::atFile(root / "defaults.json"),
                                                   false, &center);
    auto collaborators = core::EngineRegistry::Collaborators::standard();
    // Only the linked folder: a language without one cannot be loaded.
    collaborators.preparePack = [pack =
                                     root / "packs"](Language language) -> core::Result<void, std::string> {
      // Succeeds for mn_cyrl, whose folder was made above, and fails for a language such as bo,
      // which is how the tests get one that cannot load.
      if (fs::exists(pack / core::languageCode(language))) return {};
      return std::string("no pack");
    };
    collaborators.configureOverlays = [](core::EngineHandle&) {};
    // Shares the queue and the notification center with the fixture, so a completion waits until
    // the test runs it.
    registry = core::EngineRegistry::make(
        root / "packs", std::move(collaborators),
        {.settings = settings, .mainQueue = &queue, .notificationCenter = &center});
    model = std::make_unique<SettingsModel>(settings, operations(), &queue);
  }

  // The callbacks read the answer fields when called, not when built, so a test may change an
  // answer between two actions.
  SettingsModel::Operations operations() {
    return {
        .refreshEnvironment = [](SettingsModel&) {},
        .sessionState = [] { return core::AccountSessionState::signedOut(); },
        .fetchProfile = [](SettingsModel::ProfileCompletion) {},
        .retrySessionRead = [] {},
        .refreshAccountState = [](SettingsModel&) {},
        .chooseSaveFile = [this](std::string_view name,
                                 SettingsModel::FileType type) -> std::optional<fs::path> {
          // Recorded before the answer is looked at, so a cancelled panel is listed too.
          offered.push_back({std::string(name), type});
          if (!saveAnswer) return std::nullopt;
          return root / *saveAnswer;
        },
        .chooseOpenFile = [this](SettingsModel::FileType type) -> std::optional<fs::path> {
          EXPECT_EQ(type, SettingsModel::FileType::json);
          if (!openAnswer) return std::nullopt;
          return root / *openAnswer;
        },
        .confirm =
            [this](const ConfirmQuestion& question) {
              questions.push_back(question);
              // An empty string means confirmed and nullopt means cancelled; the text itself
              // carries nothing here.
              return confirmAnswer ? std::optional<std::string>("") : std::nullopt;
            },
        .engines = registry,
    };
  }

  // Learns and saves within one engine call. Comparing with optional(true) fails both when the
  // engine could not be had and when saving returned false.
  void learn(std::string_view word) {
    const auto saved = registry->withEngine(Language::mnCyrl, [word](core::EngineHandle& engine) {
      engine.learn(std::vector{std::string(word)});
      return engine.saveUserModel();
    });
    ASSERT_EQ(saved, std::optional(true));
  }
  // Flattens two layers, no engine and no export, into an empty string.
  std::string readableWords() {
    return registry
        ->withModelEngine(Language::mnCyrl, [](core::EngineHandle& engine) { return engine.userExport(); })
        .value_or(std::nullopt)
        .value_or("");
  }
  // Waits for the reset's completion to reach the main queue and runs it.
  void finishReset() {
    // The completion arrives from work outside this thread, so the queue is polled every 5 ms, for
    // at most 30 seconds, before it is run here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (queue.pendingCount() == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(queue.runPending(), 0) << "the reset never completed";
  }
  // Looks the text up in the language in force at the call, as the model does, so the tests do not
  // depend on which interface language is set.
  static std::string message(std::string_view key, Language language) {
    return core::L10n::t(key, core::displayName(language));
  }

  // The defaulted comparison lets a whole list of offers be checked at once, order included.
  struct Offer {
    std::string name;
    SettingsModel::FileType type;
    bool operator==(const Offer&) const = default;
  };

  // Declared first so that it is destroyed last: the folder is removed after the model, registry
  // and settings that use files in it.
  QTemporaryDir scratch;
  fs::path root;
  platform::NotificationCenter center;
  platform::ManualScheduler queue;
  std::shared_ptr<core::ImeSettings> settings;
  std::shared_ptr<core::EngineRegistry> registry;
  std::unique_ptr<SettingsModel> model;
  // Names relative to root; left empty, they make the panel act as cancelled.
  std::optional<std::string> saveAnswer;
  std::optional<std::string> openAnswer;
  bool confirmAnswer = true;
  std::vector<Offer> offered;
  std::vector<ConfirmQuestion> questions;
};

TEST_F(UserModelActionsTest, ABackupClearedAndMergedBackRestoresTheLearnedWord) {
  learn(kWord);

  saveAnswer = "backup.json";
  model->exportUserModel(Language::mnCyrl);
  EXPECT_EQ(model->userModelMessage(), message("usermodel.msg.exported", Language::mnCyrl));
  const auto backup = platform::readFile(root / "backup.json");
  ASSERT_TRUE(backup);
  // The snapshot holds the word as plain UTF-8, so a byte search finds it.
  EXPECT_NE(backup->find(kWord), std::string::npos);

  saveAnswer = "words.txt";
  model->exportUserWordsReadable(Language::mnCyrl);
  EXPECT_EQ(model->userModelMessage(), message("usermodel.msg.exportedReadable", Language::mnCyrl));
  // The readable file has to equal the engine's own export byte for byte.
  EXPECT_EQ(platform::readFile(root / "words.txt"), readableWords());
  EXPECT_EQ(offered,
            (std::vector<Offer>{{"TolvType-mn_cyrl-个人词库备份.json", SettingsModel::FileType::json},
                                {"TolvType-mn_cyrl-个人词库.txt", SettingsModel::FileType::plainText}}));

  model->resetUserModel(Language::mnCyrl);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].title, message("usermodel.reset.title", Language::mnCyrl));
  EXPECT_EQ(questions[0].message, core::L10n::t("usermodel.reset.body"));
  EXPECT_EQ(questions[0].confirm, core::L10n::t("usermodel.reset.confirm"));
  EXPECT_EQ(questions[0].cancel, core::L10n::t("common.cancel"));
  EXPECT_EQ(questions[0].intent, ConfirmationIntent::destructive);
  // The words are cleared and the message set only once the completion has run.
  finishReset();
  EXPECT_EQ(model->userModelMessage(), message("usermodel.msg.cleared", Language::mnCyrl));
  // Shows the word is really gone, so that finding it after the import proves the backup brought
  // it back.
  EXPECT_EQ(readableWords().find(kWord), std::string::npos);

  openAnswer = "backup.json";
  model->importUserModel(Language::mnCyrl);
  EXPECT_EQ(model->userModelMessage(), message("usermodel.msg.imported", Language::mnCyrl));
  EXPECT_NE(readableWords().find(kWord), std::string::npos);
}

TEST_F(UserModelActionsTest, ARefusedImportChangesNothingAndSaysSo) {
  learn(kWord);
  const auto before = readableWords();
  struct Case {
    const char* name;
    std::string content;
    std::string expectedMessage;
  };
  const std::string earlier = "earlier outcome";
  // The explicit length of 7 keeps the NUL and the closing brace; without it the string would end
  // after five characters. The byte 0xff never occurs in UTF-8, and for that row the earlier
  // message is expected to stand.
  const Case cases[] = {
      {"holds a NUL byte", std::string("{\"a\":\0}", 7),
       message("usermodel.msg.importFailed", Language::mnCyrl)},
      {"is no snapshot", "not a backup", message("usermodel.msg.importFailed", Language::mnCyrl)},
      {"is not UTF-8", "{\"\xff\"}", earlier},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The inner braces around the stream close the file, so its content is on disk before the
    // import reads it.
    const auto file = root / "damaged.json";
    { std::ofstream(file, std::ios::binary) << c.content; }
    // Set again for each row, so a message left by the row before cannot pass for this one's.
    model->setUserModelMessage(earlier);
    openAnswer = "damaged.json";
    model->importUserModel(Language::mnCyrl);
    EXPECT_EQ(model->userModelMessage(), c.expectedMessage);
    // The whole export is compared, so a partly merged file would show as well.
    EXPECT_EQ(readableWords(), before);
  }
}

// Neither file answer is set, so the three panels return nullopt. The message set beforehand shows
// that cancelling reports nothing, not even a failure.
TEST_F(UserModelActionsTest, CancellingAPanelOrTheQuestionChangesNothing) {
  learn(kWord);
  model->setUserModelMessage("earlier outcome");
  model->exportUserModel(Language::mnCyrl);
  model->exportUserWordsReadable(Language::mnCyrl);
  model->importUserModel(Language::mnCyrl);
  // With the question declined no reset starts, so there is no completion to wait for.
  confirmAnswer = false;
  model->resetUserModel(Language::mnCyrl);
  EXPECT_EQ(model->userModelMessage(), "earlier outcome");
  EXPECT_NE(readableWords().find(kWord), std::string::npos) << "the model was cleared";
}

TEST_F(UserModelActionsTest, ALanguageThatCannotLoadWritesNothingAndNamesItself) {
  // Tibetan has no pack here; the message names it, not the input language.
  settings->setInputLanguage(Language::mnCyrl);
  // The panel would be answered, so the missing file below is due to the language and not to a
  // cancelled panel.
  saveAnswer = "bo.json";
  model->exportUserModel(Language::bo);
  EXPECT_EQ(model->userModelMessage(), message("usermodel.msg.noModel", Language::bo));
  model->exportUserWordsReadable(Language::bo);
  EXPECT_EQ(model->userModelMessage(), message("usermodel.msg.noWords", Language::bo));
  EXPECT_FALSE(fs::exists(root / "bo.json"));

  { std::ofstream(root / "backup.json") << "{}"; }
  openAnswer = "backup.json";
  model->importUserModel(Language::bo);
  EXPECT_EQ(model->userModelMessage(), message("usermodel.msg.importFailed", Language::bo));

  // The reset is confirmed and still completes through the queue, with the failure as its outcome.
  model->resetUserModel(Language::bo);
  finishReset();
  EXPECT_EQ(model->userModelMessage(), core::displayName(Language::bo) + ": unavailable");
}

TEST_F(UserModelActionsTest, AnExportThatCannotBeWrittenIsNotReportedAsDone) {
  learn(kWord);
  // The parent folder does not exist, so the write itself fails after the panel was answered.
  saveAnswer = "missing-folder/backup.json";
  model->exportUserModel(Language::mnCyrl);
  EXPECT_NE(model->userModelMessage(), message("usermodel.msg.exported", Language::mnCyrl));
  // rfind from position 0 tests for a prefix: the message begins with the language's name and a
  // colon, and the reason after it is left open.
  EXPECT_EQ(model->userModelMessage().rfind(core::displayName(Language::mnCyrl) + ": ", 0), 0u);
  // A failed export does not create the folder it lacked.
  EXPECT_FALSE(fs::exists(root / "missing-folder"));
}

// The model is destroyed while the completion waits for the queue. finishReset still requires that
// completion to arrive and run, so it has to cope with the model being gone.
TEST_F(UserModelActionsTest, AResetFinishingAfterTheModelIsGoneIsDropped) {
  model->resetUserModel(Language::mnCyrl);
  model.reset();
  finishReset();
}

}  // namespace
}  // namespace tolv::app
