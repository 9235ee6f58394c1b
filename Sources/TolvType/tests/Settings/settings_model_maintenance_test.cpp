/*
 * Tests the settings model's maintenance actions: update checks, feedback mail, diagnostics
 * export, clearing the crash log and resetting the settings. The fixture gives the model callbacks
 * that record their arguments in its members and answer from flags, so a test sets a flag, calls
 * the model, then reads its messages and the recorded calls. Update verdicts pass through a queue
 * run by hand, so a status changes at queue.runPending() and not when the answer arrives. The main
 * bundle, the interface language and the crash log are shared by the process, so SetUp puts them
 * into a known state.
 */
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QNetworkAccessManager>
#include <QSysInfo>

#include "Platform/Bundle/bundle.h"
#include "Platform/Files/file_reading.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/Foundation/crash_log.h"
#include "TolvCore/LanguagePacks/bundled_packs.h"
#include "TolvCore/tests/loopback_server.h"
#include "TolvType/Settings/settings_model.h"
#include "TolvType/tests/Settings/settings_model_fixture.h"

namespace tolv::app {
namespace {

namespace fs = std::filesystem;
using Key = core::SettingsKey;
using Clock = std::chrono::system_clock;

// 2025-01-31 09:30:05 UTC.
const Clock::time_point kNow = Clock::from_time_t(1738315805);

// Splits at newlines but keeps a final newline visible as one extra empty entry, which getline
// alone would lose: "a\nb" gives {"a", "b"}, "a\nb\n" gives {"a", "b", ""}, and an empty text
// gives no lines at all.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  if (!text.empty() && text.back() == '\n') lines.emplace_back();
  return lines;
}

// Installs a bundle of version 1.4.0, build 140.
void installVersionedBundle() {
  const auto contents = platform::Folders::home() / "VersionedBundle/Contents";
  fs::create_directories(contents);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the bundle below is opened from it.
  std::ofstream(contents / "Info.json") << R"({"CFBundleIdentifier": "cn.sarvelun.inputmethod.TolvType",)"
                                        << R"( "TolvEdition": "full", "CFBundleShortVersionString": "1.4.0",)"
                                        << R"( "CFBundleVersion": "140"})";
  // The result of open() is dereferenced unchecked, so the folder and its Info.json must be
  // complete by now.
  platform::Bundle::installMain(*platform::Bundle::open(contents));
}

// The maintenance actions with every outside service replaced: the updater,
// the service's version answer, the mail application, the clipboard, the
// self-check, the save panel, the confirmation and the clock.
class MaintenanceTest : public testing::SettingsModelTest {
 protected:
  void SetUp() override {
    SettingsModelTest::SetUp();
    // Needed before any check that expects version 1.4.0 or build 140, since the model takes both
    // from the main bundle.
    installVersionedBundle();
    // Reloads apply the stored interface language.
    settings->setUiLanguage(core::UiLanguage::en);
    // The messages compared below are English, and a test may read them without a reload first, so
    // the language is applied here as well as stored.
    core::L10n::apply(core::UiLanguage::en);
    core::CrashLog::shared()->clear();
  }
  void TearDown() override {
    SettingsModelTest::TearDown();
    // The log is shared by the process. An entry left behind would change the "0 字节" and "no
    // crash" texts that other tests expect.
    core::CrashLog::shared()->clear();
    core::testing::installEdition("full");
  }

  // Starts from the base fixture's callbacks and replaces those that maintenance uses. The lambdas
  // capture this, so they must not be called once the fixture is gone.
  SettingsModel::Operations operations() override {
    auto operations = SettingsModelTest::operations();
    operations.checkUpdaterNow = [this] { ++updaterChecks; };
    // Works in two ways. By default the completion is parked in versionChecks and the test decides
    // when and with what to call it; with answersFromService set, the real checker runs and
    // answers by itself.
    operations.checkVersion = [this](std::string_view baseURL, std::int64_t localCode,
                                     core::UpdateChecker::Completion completion) {
      checkedBaseURL = baseURL;
      checkedCode = localCode;
      if (answersFromService) {
        // The store takes only https addresses for the service.
        core::UpdateChecker::check(*settings, service ? service->baseAddress() : std::string(baseURL),
                                   localCode, network, std::move(completion));
      } else {
        versionChecks.push_back(std::move(completion));
      }
    };
    operations.openMailLink = [this](std::string_view url) {
      openedLinks.emplace_back(url);
      // The return value tells the model whether a mail application took the link; false sends it
      // to the clipboard instead.
      return mailApplication;
    };
    operations.copyToClipboard = [this](std::string_view text) { clipboard.emplace_back(text); };
    operations.runSelfCheck = [this] {
      ++selfChecks;
      // Written to the real stdout, because the model collects the self-check's output from there.
      // The explicit size lets arbitrary bytes through unchanged.
      std::fwrite(selfCheckReport.data(), 1, selfCheckReport.size(), stdout);
    };
    operations.chooseSaveFile = [this](std::string_view name, SettingsModel::FileType type) {
      offeredNames.emplace_back(name);
      EXPECT_EQ(type, SettingsModel::FileType::plainText);
      // An empty optional is a cancelled panel.
      return saveTarget;
    };
    operations.confirm = [this](const ConfirmQuestion& question) {
      questions.push_back(question);
      // An engaged optional means the user agreed, whatever string it holds; nullopt means they
      // declined.
      return confirms ? std::optional<std::string>("") : std::nullopt;
    };
    // A fixed time makes the export's file name and heading predictable.
    operations.now = [] { return kNow; };
    return operations;
  }

  static std::string localName() { return core::UpdateChecker::localVersionName(*platform::Bundle::main()); }

  int updaterChecks = 0;
  bool answersFromService = false;
  std::optional<core::testing::LoopbackServer> service;
  QNetworkAccessManager network;
  std::string checkedBaseURL;
  std::int64_t checkedCode = -1;
  // Completions not yet called, in the order the checks were made.
  std::vector<core::UpdateChecker::Completion> versionChecks;
  bool mailApplication = false;
  std::vector<std::string> openedLinks;
  std::vector<std::string> clipboard;
  int selfChecks = 0;
  // Ends in a newline, which shows up as an extra empty line in the exported diagnostics.
  std::string selfCheckReport = "check one\ncheck two\n";
  std::vector<std::string> offeredNames;
  std::optional<fs::path> saveTarget;
  std::vector<ConfirmQuestion> questions;
  bool confirms = false;
};

// Runs one check per verdict and looks at the status three times: right after the call, after the
// answer, and after the queue has run.
TEST_F(MaintenanceTest, TheUpdateCheckShowsTheServicesVerdictOnTheMainQueue) {
  core::MacUpdateInfo info{"1.5.0", 150, 100, "https://example.com/tolv.dmg", ""};
  core::AiError failure;
  failure.message = "no route";
  struct Case {
    const char* name;
    core::Result<core::UpdateVerdict, core::AiError> answer;
    std::string shown;
  };
  const Case cases[] = {
      {"available", core::UpdateVerdict::available(info), "New version 1.5.0 available(build 150)"},
      {"required", core::UpdateVerdict::required(info), "Update to 1.5.0 to keep using TolvType"},
      {"up to date", core::UpdateVerdict::upToDate(), "Up to date (1.4.0)"},
      {"failure", failure, "Update check failed: no route"},
  };
  model->setApiBaseURL("https://api.example.com");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the completion of the previous case, so that index 0 below belongs to this one.
    versionChecks.clear();
    model->checkForUpdates();
    EXPECT_EQ(model->updateStatus(), "Checking…");
    ASSERT_EQ(versionChecks.size(), 1u);
    EXPECT_EQ(checkedBaseURL, "https://api.example.com");
    EXPECT_EQ(checkedCode, 140);
    // Answers synchronously, yet the status must not move until the queue runs.
    versionChecks[0](c.answer);
    EXPECT_EQ(model->updateStatus(), "Checking…") << "applied on the main queue";
    queue.runPending();
    EXPECT_EQ(model->updateStatus(), c.shown);
  }
  // One updater check for each of the four cases, whatever the verdict was.
  EXPECT_EQ(updaterChecks, 4);
}

// The service offers build 140, the same as the local one, so the verdict is "up to date". The
// name shown must then be the bundle's 1.4.0 and not the 9.9.9 of the reply.
TEST_F(MaintenanceTest, AServiceAnswerOfTheLocalBuildShowsTheLocalVersionName) {
  answersFromService = true;
  service.emplace();
  service->reply = [](const core::testing::LoopbackServer::Request&) {
    return core::testing::LoopbackServer::Reply{200,
                                                R"({"macos":{"versionName":"9.9.9","versionCode":140}})"};
  };
  model->checkForUpdates();
  // The reply arrives over the network and then waits in the queue, so each poll runs the queue
  // before it looks at the status.
  EXPECT_TRUE(core::testing::waitFor([&] {
    queue.runPending();
    return model->updateStatus() != "Checking…";
  }));
  EXPECT_EQ(model->updateStatus(), "Up to date (1.4.0)");
  EXPECT_EQ(service->requests.size(), 1u);
  EXPECT_EQ(updaterChecks, 1);
}

TEST_F(MaintenanceTest, OfflineTheCheckNeverReachesTheUpdaterAndFails) {
  answersFromService = true;
  // The real checker is handed the same settings store, so it sees this switch and answers with
  // the "offline.blocked" error without a service being set up.
  model->setSetting(Key::offlineMode, true);
  model->checkForUpdates();
  queue.runPending();
  EXPECT_EQ(updaterChecks, 0);
  EXPECT_EQ(model->updateStatus(), "Update check failed: " + core::L10n::t("offline.blocked"));
}

TEST_F(MaintenanceTest, AnAnswerAfterTheModelIsGoneIsDropped) {
  model->checkForUpdates();
  ASSERT_EQ(versionChecks.size(), 1u);
  // The parked completion outlives the model. Calling it and then running the queue must not reach
  // the destroyed object.
  model.reset();
  versionChecks[0](core::UpdateVerdict::upToDate());
  EXPECT_NO_FATAL_FAILURE(queue.runPending());
}

// Takes both ways out: a mail application that accepts the link, and none, where the text goes to
// the clipboard for the user to paste.
TEST_F(MaintenanceTest, FeedbackOpensTheMailApplicationOrCopiesTheTemplate) {
  // These two choices come back further down as the template's "zh" and "en" lines.
  settings->setInputLanguage(core::Language::zh);
  settings->setUiLanguage(core::UiLanguage::en);
  for (const bool accepted : {true, false}) {
    SCOPED_TRACE(accepted);
    mailApplication = accepted;
    openedLinks.clear();
    clipboard.clear();
    model->composeFeedback();
    ASSERT_EQ(openedLinks.size(), 1u);
    EXPECT_TRUE(openedLinks[0].starts_with("mailto:feedback@sarvelun.cn?subject=")) << openedLinks[0];
    if (accepted) {
      EXPECT_EQ(model->feedbackMessage(), "Mail client opened");
      EXPECT_TRUE(clipboard.empty());
      // An accepted link leaves nothing on the clipboard, so the checks of the template below do
      // not apply.
      continue;
    }
    EXPECT_EQ(model->feedbackMessage(), "No mail client found — feedback template copied to the clipboard");
    ASSERT_EQ(clipboard.size(), 1u);
    const auto& copied = clipboard[0];
    EXPECT_TRUE(
        copied.starts_with("收件人:feedback@sarvelun.cn\n主题:TolvType macOS 反馈(v1.4.0 构建 140)\n\n"))
        << copied;
    // The last entry spans two lines: the pack list, empty here, and the crash log's size.
    for (const auto& line : {"系统:" + QSysInfo::prettyProductName().toStdString(),
                             "引擎:" + core::EngineHandle::engineVersion(), std::string("当前语种:zh"),
                             std::string("界面语言:en"), std::string("词库:\n崩溃日志:0 字节")}) {
      // The newline in front makes each entry match from the start of a line. The newline behind
      // is left out for the last entry, because the template ends there.
      EXPECT_NE(copied.find("\n" + line + (line.starts_with("词库") ? "" : "\n")), std::string::npos) << line;
    }
    EXPECT_TRUE(copied.ends_with("崩溃日志:0 字节")) << copied;
  }
}

TEST_F(MaintenanceTest, TheDiagnosticsFileHoldsItsLinesInOrder) {
  // Shanghai is eight hours ahead of UTC, so 09:30:05 becomes 17:30:05 in the suggested file name,
  // while the heading inside the file stays in UTC. tzset() makes the C library take up the
  // changed variable.
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  saveTarget = platform::Folders::home() / "diagnostics.txt";
  model->setSetting(Key::skin, core::CandidateSkin::desert);
  model->exportDiagnostics();
  // Undone before the assertions, so that a fatal failure cannot leave the zone set for later
  // tests.
  unsetenv("TZ");
  tzset();

  // The suggested name carries the local time.
  EXPECT_EQ(offeredNames, std::vector<std::string>{"TolvType-runtime-info-20250131-173005.txt"});
  const auto text = platform::readFile(*saveTarget);
  ASSERT_TRUE(text);
  // Two empty lines follow "check two": one from the report's own final newline, one separating
  // the sections. No empty entry closes the list, so the file must not end in a newline.
  const std::vector<std::string> expected{
      "TolvType 诊断信息  2025-01-31 09:30:05 +0000",
      "版本 1.4.0(构建 140)",
      "引擎 " + core::EngineHandle::engineVersion(),
      "系统 " + QSysInfo::prettyProductName().toStdString(),
      "界面语言 en / 皮肤 desert",
      "",
      "──────── 自检 ────────",
      "check one",
      "check two",
      "",
      "",
      "──────── 崩溃日志 ────────",
      "(空 —— 没有记录到崩溃)",
  };
  EXPECT_EQ(linesOf(*text), expected);
  // The count is of bytes, not characters; the Chinese text takes several bytes per character.
  EXPECT_EQ(model->diagnosticsMessage(),
            "Exported " + std::to_string(text->size()) + " bytes → diagnostics.txt");
}

TEST_F(MaintenanceTest, TheDiagnosticsEndWithTheCrashLogOrTheFailedCapture) {
  core::CrashLog::shared()->append("崩溃", "first");
  core::CrashLog::shared()->append("崩溃", "second");
  // The byte 0xff never occurs in UTF-8, so the captured output is no valid text and the section
  // shows the failure note in its place.
  selfCheckReport = "bad \xff byte";
  const auto text = model->diagnosticsText(kNow);
  const auto crashes = core::CrashLog::shared()->readAll();
  ASSERT_FALSE(crashes.empty());
  // The log is appended exactly as readAll() returns it, both entries included, with nothing after
  // it.
  EXPECT_TRUE(text.ends_with("\n──────── 崩溃日志 ────────\n" + crashes)) << text;
  EXPECT_NE(text.find("\n──────── 自检 ────────\n(抓取失败)\n\n"), std::string::npos) << text;
}

TEST_F(MaintenanceTest, AnExportThatCannotBeWrittenOrIsCancelledSavesNothing) {
  model->setDiagnosticsMessage("earlier");
  // saveTarget is still empty. That no self-check ran shows the model asks for the file before it
  // gathers anything.
  model->exportDiagnostics();  // cancelled
  EXPECT_EQ(model->diagnosticsMessage(), "earlier");
  EXPECT_EQ(selfChecks, 0);

  // The parent folder does not exist and must not be created. The message has to carry a reason
  // after its prefix, hence the size comparison below.
  saveTarget = platform::Folders::home() / "missing-folder" / "diagnostics.txt";
  model->exportDiagnostics();
  EXPECT_TRUE(model->diagnosticsMessage().starts_with("Export failed: ")) << model->diagnosticsMessage();
  EXPECT_GT(model->diagnosticsMessage().size(), std::string("Export failed: ").size());
  EXPECT_FALSE(fs::exists(*saveTarget));
}

TEST_F(MaintenanceTest, ResetAsksFirstAndKeepsTheConsentAndFontPrompts) {
  settings->set(Key::keySound, true);
  settings->set(Key::skin, core::CandidateSkin::desert);
  settings->set(Key::clipboardPromptShown, true);
  settings->set(Key::fontInstallPrompted, true);
  model->reload();
  const auto refreshes = environmentRefreshes;
  // Forgets the notifications of the direct writes above, so that what is left comes from the
  // reset alone.
  posted.clear();

  // confirms is still false: the question is asked, and neither the store nor the model may
  // change.
  model->resetAllSettings();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].title, "Restore Default Settings");
  EXPECT_EQ(questions[0].message,
            "Restore default settings? Dictionaries, phrases and clipboard history will be kept.");
  EXPECT_EQ(questions[0].confirm, "Restore");
  EXPECT_EQ(questions[0].cancel, "Cancel");
  EXPECT_EQ(questions[0].intent, ConfirmationIntent::destructive);
  EXPECT_TRUE(posted.empty());
  EXPECT_TRUE(settings->get(Key::keySound));
  EXPECT_TRUE(model->setting(Key::keySound));

  confirms = true;
  model->resetAllSettings();
  // One "*" stands for all keys; a reset does not announce them one by one.
  EXPECT_EQ(posted, std::vector<std::string>{"*"});
  EXPECT_FALSE(settings->get(Key::keySound));
  EXPECT_FALSE(model->setting(Key::keySound));
  EXPECT_EQ(model->setting(Key::skin), core::CandidateSkin::paper);
  // Both prompt flags were set to true above and survive, so the user is not asked again. They
  // still do not count as touched keys afterwards.
  EXPECT_TRUE(settings->get(Key::clipboardPromptShown));
  EXPECT_TRUE(settings->get(Key::fontInstallPrompted));
  EXPECT_TRUE(settings->touchedKeys().empty());
  EXPECT_EQ(environmentRefreshes, refreshes + 1);
}

// Over the machine's own facts: the packs installed and the crash log.
class MaintenanceEnvironmentTest : public MaintenanceTest {
 protected:
  // Puts the model's own reloadEnvironment() back, so that reload() really reads the pack folder
  // and measures the crash log.
  SettingsModel::Operations operations() override {
    auto operations = MaintenanceTest::operations();
    operations.refreshEnvironment = [](SettingsModel& m) { m.reloadEnvironment(); };
    return operations;
  }
};

TEST_F(MaintenanceEnvironmentTest, FeedbackNamesTheInstalledPacksAndTheCrashLogAsLastRead) {
  const fs::path packs = core::PackInstaller::bundledPacksRoot(*platform::Bundle::main());
  // Created as zh, then mn_cyrl, but listed below as "mn_cyrl zh".
  for (const auto* code : {"zh", "mn_cyrl"}) {
    fs::create_directories(packs / code);
    std::ofstream(packs / code / (std::string(code) + ".imlx")) << "x";
  }
  core::CrashLog::shared()->append("崩溃", "boom");
  model->reload();
  ASSERT_GT(model->crashLogBytes(), 0);
  model->composeFeedback();
  ASSERT_EQ(clipboard.size(), 1u);
  EXPECT_TRUE(clipboard[0].ends_with("\n词库:mn_cyrl zh\n崩溃日志:" + std::to_string(model->crashLogBytes()) +
                                     " 字节"))
      << clipboard[0];

  // Empties the log and sets the model's own count to zero in the same step, without a reload.
  model->clearCrashLog();
  EXPECT_EQ(model->crashLogBytes(), 0);
  EXPECT_EQ(model->diagnosticsMessage(), "Runtime records cleared");
  EXPECT_EQ(core::CrashLog::shared()->byteCount(), 0u);
  // A crash recorded since is not measured again until the next reload.
  core::CrashLog::shared()->append("崩溃", "later");
  model->composeFeedback();
  EXPECT_TRUE(clipboard.back().ends_with("\n崩溃日志:0 字节")) << clipboard.back();
  // The other feedback test expects an empty pack list, so no pack may stay behind.
  fs::remove_all(packs);
}

}  // namespace
}  // namespace tolv::app
