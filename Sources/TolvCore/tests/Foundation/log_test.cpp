#include "TolvCore/Foundation/log.h"

#include <stdlib.h>

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/Foundation/crash_log.h"
#include "TolvCore/Foundation/log_redaction.h"
#include "TolvCore/Foundation/runtime_issues.h"

namespace tolv::core {
namespace {

struct Entry {
  std::string subsystem;
  std::string category;
  SystemLog::Level level;
  std::string message;
  bool operator==(const Entry&) const = default;
};

class RecordingLog final : public SystemLog {
 public:
  bool isEnabled(std::string_view, std::string_view, Level level) const override {
    std::lock_guard lock(mutex);
    return level != disabled;
  }
  void write(std::string_view subsystem, std::string_view category, Level level,
             std::string_view message) override {
    std::lock_guard lock(mutex);
    entries.push_back({std::string(subsystem), std::string(category), level, std::string(message)});
  }

  mutable std::mutex mutex;
  std::optional<Level> disabled;
  std::vector<Entry> entries;
};

struct Issue {
  std::string kind;
  std::string summary;
  std::string detail;
  bool operator==(const Issue&) const = default;
};

// Routes the logs to a recording system log and collects what reaches the
// process's runtime-issue reporter.
class LogTest : public testing::Test {
 protected:
  void SetUp() override {
    Log::useSystemLog(systemLog_);
    RuntimeIssues::shared()->configure(
        [this](const std::string& kind, const std::string& summary, const std::string& detail) {
          std::lock_guard lock(issuesMutex_);
          issues_.push_back({kind, summary, detail});
        });
  }

  void TearDown() override {
    RuntimeIssues::shared()->configure({});
    RuntimeIssues::shared()->drain();
    Log::useSystemLog(nullptr);
  }

  std::vector<Issue> issues() {
    RuntimeIssues::shared()->drain();
    std::lock_guard lock(issuesMutex_);
    return std::exchange(issues_, {});
  }

  std::shared_ptr<RecordingLog> systemLog_ = std::make_shared<RecordingLog>();
  std::mutex issuesMutex_;
  std::vector<Issue> issues_;
};

TEST(LogCategory, HasFourCodesInOrderAndParsesOnlyThoseExactly) {
  std::vector<std::string_view> codes;
  for (const auto category : Log::kAllCategories) {
    codes.push_back(Log::code(category));
    EXPECT_EQ(Log::category(Log::code(category)), category);
    EXPECT_EQ(Log::logger(category).category(), category);
  }
  EXPECT_EQ(codes, (std::vector<std::string_view>{"engine", "ipc", "panel", "net"}));
  for (const auto text : {"Engine", "", "NET", "engine ", "panels"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Log::category(text), std::nullopt);
  }
}

TEST_F(LogTest, WritesEachLevelUnderTheSubsystemAndCategory) {
  const std::string subsystem = "cn.sarvelun.inputmethod.TolvType";
  Log::debug(Log::Category::ipc, "d");
  Log::info(Log::Category::panel, "i");
  Log::warn(Log::Category::net, "w");
  EXPECT_EQ(systemLog_->entries, (std::vector<Entry>{{subsystem, "ipc", SystemLog::Level::debug, "d"},
                                                     {subsystem, "panel", SystemLog::Level::info, "i"},
                                                     {subsystem, "net", SystemLog::Level::error, "w"}}));
  EXPECT_TRUE(issues().empty());
}

TEST_F(LogTest, ADisabledLevelWritesNothing) {
  systemLog_->disabled = SystemLog::Level::debug;
  Log::debug(Log::Category::engine, "hidden");
  Log::info(Log::Category::engine, "shown");
  ASSERT_EQ(systemLog_->entries.size(), 1u);
  EXPECT_EQ(systemLog_->entries[0].message, "shown");
}

TEST_F(LogTest, ErrorReportsTheCallSiteAsAnIssueEvenWhenTheLevelIsDisabled) {
  systemLog_->disabled = SystemLog::Level::error;
  const unsigned line = __LINE__ + 1;
  Log::error(Log::Category::panel, "window failed");
  EXPECT_TRUE(systemLog_->entries.empty());
  EXPECT_EQ(
      issues(),
      (std::vector<Issue>{
          {"error", "panel TolvCore/tests/Foundation/log_test.cpp:" + std::to_string(line), "code=0"}}));

  systemLog_->disabled.reset();
  Log::error(Log::Category::net, "sync failed");
  EXPECT_EQ(systemLog_->entries, (std::vector<Entry>{{"cn.sarvelun.inputmethod.TolvType", "net",
                                                      SystemLog::Level::error, "sync failed"}}));
  EXPECT_EQ(issues().size(), 1u);
}

TEST_F(LogTest, SpeechFailureReportsItsCodeAndWritesNoEntry) {
  Log::speechFailure(-1003);
  EXPECT_TRUE(systemLog_->entries.empty());
  EXPECT_EQ(issues(), (std::vector<Issue>{{"error", "在线语音识别", "code=-1003"}}));
}

TEST_F(LogTest, EntriesAreRedacted) {
  Log::info(Log::Category::net, "sync with token=abc123 for 13812345678");
  ASSERT_EQ(systemLog_->entries.size(), 1u);
  EXPECT_EQ(systemLog_->entries[0].message, "sync with token=<redacted> for <redacted>");
}

TEST_F(LogTest, FfiFailureLogsItsMessageUnderEngineAndAppendsItToTheCrashLog) {
  struct Case {
    const char* name;
    const char* detail;
    std::optional<std::string_view> engineError;
    const char* message;
  };
  const Case cases[] = {
      {"bare", "", std::nullopt, "FFI open 失败"},
      {"empty engine error", "", "", "FFI open 失败"},
      {"detail and engine error", "x", "y", "FFI open 失败  x  引擎: y"},
      {"engine error only", "", "bad pack", "FFI open 失败  引擎: bad pack"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    systemLog_->entries.clear();
    Log::ffiFailure("open", c.detail, c.engineError);
    EXPECT_EQ(systemLog_->entries, (std::vector<Entry>{{"cn.sarvelun.inputmethod.TolvType", "engine",
                                                        SystemLog::Level::error, c.message}}));
    EXPECT_TRUE(CrashLog::shared()->readAll().ends_with(std::string("] [FFI] ") + c.message + "\n"));
  }
  // Every call names the logging file itself, so one issue covers them all
  // within the minute.
  const auto reported = issues();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_TRUE(reported[0].summary.starts_with("engine TolvCore/Foundation/log.cpp:"));
  EXPECT_EQ(reported[0].detail, "code=0");
}

TEST(JournalLog, EnablesDebugOnlyOnRequestAndNeverFailsWithoutAJournal) {
  unsetenv("TOLV_LOG_DEBUG");
  const auto quiet = makeJournalLog();
  setenv("TOLV_LOG_DEBUG", "1", 1);
  const auto verbose = makeJournalLog();
  unsetenv("TOLV_LOG_DEBUG");
  EXPECT_FALSE(quiet->isEnabled(Log::subsystem, "engine", SystemLog::Level::debug));
  EXPECT_TRUE(quiet->isEnabled(Log::subsystem, "engine", SystemLog::Level::info));
  EXPECT_TRUE(quiet->isEnabled(Log::subsystem, "engine", SystemLog::Level::error));
  EXPECT_TRUE(verbose->isEnabled(Log::subsystem, "engine", SystemLog::Level::debug));
  // The test environment has no journal socket, or a real one: either way the
  // entry, with a percent sign that must not be read as a format, is taken.
  verbose->write(Log::subsystem, "engine", SystemLog::Level::debug, "100%s %n done");
}

TEST(LogFileIdentifier, KeepsTheModulePathOrTheLastTwoComponents) {
  struct Case {
    const char* path;
    const char* identifier;
  };
  const Case cases[] = {
      {"/home/dev/tolv/Sources/TolvCore/Foundation/log.cpp", "TolvCore/Foundation/log.cpp"},
      {"Sources/TolvType/main.cpp", "TolvType/main.cpp"},
      {"/build/MySources/x/y.cpp", "x/y.cpp"},
      {"/src/ime_core/src/capi/api.cpp", "capi/api.cpp"},
      {"dir/file.cpp", "dir/file.cpp"},
      {"file.cpp", "file.cpp"},
      {"/file.cpp", "/file.cpp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Log::fileIdentifier(c.path), c.identifier);
  }
}

TEST(LogRedaction, MasksCredentialsAndPhoneNumbersOnly) {
  struct Case {
    const char* text;
    const char* redacted;
  };
  const Case cases[] = {
      {"Authorization: Bearer eyJhbGciOi.J9-x_y~z+/ab== sent", "Authorization: Bearer <redacted> sent"},
      {"bearer   abc", "bearer   <redacted>"},
      {"Bearer", "Bearer"},
      {"unbearer abc", "unbearer abc"},
      {"GET /ws?token=abc&x=1", "GET /ws?token=<redacted>&x=1"},
      {R"({"access_token":"a.b.c","n":1})", R"({"access_token":"<redacted>","n":1})"},
      {"refreshToken: xyz; next", "refreshToken: <redacted>; next"},
      {"password = hunter2", "password = <redacted>"},
      {"client_secret='s3'", "client_secret='<redacted>'"},
      {"token_count=5 tokens=7", "token_count=5 tokens=7"},
      {"token= ", "token= "},
      {"call 13812345678 now", "call <redacted> now"},
      {"+86 138-1234-5678.", "<redacted>."},
      {"+8613812345678", "<redacted>"},
      {"1381234567 is ten digits", "1381234567 is ten digits"},
      {"code=404 length=12 at 2026-12-16 07:29:34", "code=404 length=12 at 2026-12-16 07:29:34"},
      {"a1381234567890b", "a<redacted>b"},
      {"拼音 ni hao 13812345678", "拼音 ni hao <redacted>"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(redactLogText(c.text), c.redacted);
  }
}

TEST(LogRedaction, MasksAWholeSecretWhateverItsShape) {
  struct Case {
    const char* text;
    const char* redacted;
  };
  const Case cases[] = {
      {R"({"password":"correct horse battery staple"})", R"({"password":"<redacted>"})"},
      {"password = 'hunter 2'", "password = '<redacted>'"},
      {R"({"token":"a\"b c","n":1})", R"({"token":"<redacted>","n":1})"},
      {"secret=\"never closed", "secret=\"<redacted>"},
      {"Authorization: Token abc123", "Authorization: Token <redacted>"},
      {"authorization=abc123&next=1", "authorization=<redacted>&next=1"},
      {"Authorization: AWS4-HMAC-SHA256 Credential=AK/1, Signature=fe5f", "Authorization: AWS4-HMAC-SHA256 <redacted>"},
      {"Authorization: Basic dXNlcjpwYXNz== sent", "Authorization: Basic <redacted> sent"},
      {R"(Authorization: Digest username="x", response="6629fae4")", "Authorization: Digest <redacted>"},
      {R"({"Authorization":"Token abc123"})", R"({"Authorization":"<redacted>"})"},
      {"api_key=sk-abc123", "api_key=<redacted>"},
      {"X-ApiKey: abc123", "X-ApiKey: <redacted>"},
      {"secret_key: abc123", "secret_key: <redacted>"},
      {"access_token=abc&refresh_token=def", "access_token=<redacted>&refresh_token=<redacted>"},
      {"bearer: abc123", "bearer: <redacted>"},
      {"monkey=3 keys=4", "monkey=3 keys=4"},
      {"call 138  1234  5678 now", "call <redacted> now"},
      {"\uFF11\uFF13\uFF18\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16\uFF17\uFF18", "<redacted>"},
      {"\uFF0B\uFF18\uFF16 138\u30001234\u30005678", "<redacted>"},
      {"\uFF11\uFF13\uFF18 is short", "\uFF11\uFF13\uFF18 is short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(redactLogText(c.text), c.redacted);
  }
}

}  // namespace
}  // namespace tolv::core
