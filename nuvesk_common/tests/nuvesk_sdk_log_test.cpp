/*
 * Checks the logging functions against real files and captured standard output. The spdlog
 * registry outlives a single test, so the fixture resets logger, level, flush rule and pattern
 * before each one and gives it a fresh folder. Most tests initialise, log a few lines and read the
 * file back; the refusal tests check that the earlier logger still prints, and the off and uninit
 * tests that nothing does.
 */
#include "nuvesk_sdk_log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::stringstream message(const std::string& text) {
  std::stringstream stream;
  stream << text;
  return stream;
}

// Can read the file while the logger still has it open, because lines at info and above are
// flushed as they are written.
std::vector<std::string> lines_of(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each test starts from the logging state of a fresh process: the built-in
// default logger on standard output at "info", and no file logger.
class SdkLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Drops loggers left by an earlier test, which also frees the name "sdk" for reuse.
    spdlog::shutdown();
    spdlog::set_default_logger(std::make_shared<spdlog::logger>(
        "", std::make_shared<spdlog::sinks::stdout_color_sink_mt>()));
    spdlog::set_level(spdlog::level::info);
    // The flush rule and the pattern belong to the registry, so values set by an earlier
    // NuveskLoggerInit are put back here; "%+" is spdlog's default layout.
    spdlog::flush_on(spdlog::level::off);
    spdlog::set_pattern("%+");
    std::string pattern = (fs::temp_directory_path() / "nuvesk-log-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
  }
  void TearDown() override {
    // Closes the log file before its folder is deleted.
    NuveskLoggerUninit();
    fs::remove_all(folder_);
  }

  // What the level functions print on standard output while `log` runs.
  template <class Log>
  static std::string stdout_of(Log log) {
    testing::internal::CaptureStdout();
    log();
    // Pushes out text still held in the C library's buffer before the capture is read.
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }

  fs::path folder_;
};

TEST_F(SdkLog, BuiltInLoggerPrintsInfoButNotDebug) {
  const std::string printed = stdout_of([] {
    NuveskLogD(message("quiet"), "f.cpp", "Fn", 1);
    NuveskLogI(message("loud"), "f.cpp", "Fn", 2);
  });
  EXPECT_EQ(printed.find("quiet"), std::string::npos);
  EXPECT_NE(printed.find("loud"), std::string::npos);
}

TEST_F(SdkLog, LineLayoutNamesLevelTimeThreadFunctionAndLine) {
  ASSERT_TRUE(NuveskLoggerInit(folder_.string(), 2, 1, 1, "sdk", false));
  NuveskLogE(message("ocr refused"), "src/x.cpp", "MakeOCRSession", 254);
  // The null pointers become empty names, so the line reads " :7]" with nothing before the colon.
  NuveskLogW(message("careful"), nullptr, nullptr, 7);
  const std::vector<std::string> lines = lines_of(folder_ / "sdk.log");
  ASSERT_EQ(lines.size(), 2u);
  // The thread id is matched as plain digits, and the source file name does not appear in the
  // layout.
  const std::regex layout(
      R"(E \d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \d+ MakeOCRSession:254\] ocr refused)");
  EXPECT_TRUE(std::regex_match(lines[0], layout)) << lines[0];
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(W .* \d+ :7\] careful)"))) << lines[1];
}

TEST_F(SdkLog, BracesInMessagesAreLoggedVerbatim) {
  ASSERT_TRUE(NuveskLoggerInit(folder_.string(), 0, 1, 1, "sdk", false));
  // These texts have a meaning to the formatter or to the line pattern; they must come out as
  // plain text all the same.
  const std::string texts[] = {"{}", "{", "}", "{0} {:>10} {{", "%s %n %v"};
  for (const std::string& text : texts) NuveskLogI(message(text), "f", "Fn", 1);
  const std::vector<std::string> lines = lines_of(folder_ / "sdk.log");
  ASSERT_EQ(lines.size(), std::size(texts));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string suffix = "Fn:1] " + texts[i];
    // Only the end is compared, since time and thread id differ from run to run.
    EXPECT_EQ(lines[i].substr(lines[i].size() - suffix.size()), suffix);
  }
}

TEST_F(SdkLog, RotationKeepsAtMostCountFiles) {
  ASSERT_TRUE(NuveskLoggerInit(folder_.string(), 2, 1, 3, "sdk", false));
  const std::string text(1000, 'x');
  // 5000 lines of over 1000 bytes exceed 5,000,000 bytes, while three files of 1 MiB hold
  // 3,145,728, so the oldest text must have been dropped.
  for (int i = 0; i < 5000; ++i) NuveskLogI(message(text), "f", "Fn", i);
  // Closes the files first, so that the sizes below are final.
  NuveskLoggerUninit();
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder_)) {
    files.insert(entry.path().filename().string());
    EXPECT_LE(entry.file_size(), 1'048'576u);
  }
  EXPECT_EQ(files, (std::set<std::string>{"sdk.log", "sdk.1.log", "sdk.2.log"}));
}

TEST_F(SdkLog, FolderEndingInASeparatorGetsNoSecondOne) {
  ASSERT_TRUE(NuveskLoggerInit(folder_.string() + "/", 2, 1, 1, "a", false));
  NuveskLoggerUninit();
  EXPECT_TRUE(fs::exists(folder_ / "a.log"));
  const fs::path nested = folder_ / "deep" / "er";
  // MakePath reads the final backslash as a separator and creates "er".
  ASSERT_TRUE(NuveskLoggerInit(nested.string() + "\\", 2, 1, 1, "b", false));
  NuveskLoggerUninit();
  EXPECT_TRUE(fs::is_directory(nested));
  // No slash is added after the backslash, and to the file system a backslash is an ordinary
  // character. The file is therefore named "er\b.log" and lies in "deep", beside the folder "er".
  EXPECT_TRUE(fs::exists(folder_ / "deep" / "er\\b.log"));
}

TEST_F(SdkLog, LevelThreeKeepsWarningsAndErrors) {
  ASSERT_TRUE(NuveskLoggerInit(folder_.string(), 3, 1, 1, "sdk", false));
  NuveskLogD(message("d"), "f", "Fn", 1);
  NuveskLogI(message("i"), "f", "Fn", 1);
  NuveskLogW(message("w"), "f", "Fn", 1);
  NuveskLogE(message("e"), "f", "Fn", 1);
  const std::vector<std::string> lines = lines_of(folder_ / "sdk.log");
  // Level 3 is spdlog's warn, so the debug and info lines are dropped and two remain.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].front(), 'W');
  EXPECT_EQ(lines[1].front(), 'E');
}

TEST_F(SdkLog, OffArgumentsSilenceEveryLogger) {
  struct Case {
    const char* name;
    int level;
    int size;
    int count;
  };
  const Case cases[] = {{"level off", 6, 1, 1}, {"size 0", 2, 0, 1}, {"count 0", 2, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Run by hand so that each case starts with an audible logger and an empty folder; otherwise
    // the silence of one case would carry over to the next. The framework's own TearDown cleans up
    // after the last.
    TearDown();
    SetUp();
    EXPECT_TRUE(NuveskLoggerInit(folder_.string(), c.level, c.size, c.count, "sdk", false));
    EXPECT_EQ(stdout_of([] { NuveskLogE(message("hidden"), "f", "Fn", 1); }), "");
    EXPECT_FALSE(fs::exists(folder_ / "sdk.log"));
  }
}

TEST_F(SdkLog, UncreatableFolderKeepsTheBuiltInLogger) {
  std::ofstream(folder_ / "file") << "x";
  // A plain file stands where a parent folder is needed, so the folder cannot be made.
  const std::string folder = (folder_ / "file" / "logs").string();
  const std::string printed =
      stdout_of([&] { EXPECT_FALSE(NuveskLoggerInit(folder, 2, 1, 1, "sdk", false)); });
  EXPECT_EQ(printed, "create log folder " + folder + " failed.\n");
  EXPECT_NE(stdout_of([] { NuveskLogI(message("still here"), "f", "Fn", 1); }).find("still here"),
            std::string::npos);
}

TEST_F(SdkLog, InvalidLevelIsRefused) {
  const std::string printed = stdout_of([&] {
    EXPECT_FALSE(NuveskLoggerInit(folder_.string(), 7, 1, 1, "sdk", false));
    EXPECT_FALSE(NuveskLoggerInit(folder_.string(), -1, 1, 1, "sdk", false));
  });
  EXPECT_EQ(printed, "invalid log level 7\ninvalid log level -1\n");
  // The level is tested before anything is created, so a refused call leaves no file.
  EXPECT_FALSE(fs::exists(folder_ / "sdk.log"));
  EXPECT_NE(stdout_of([] { NuveskLogI(message("kept"), "f", "Fn", 1); }).find("kept"),
            std::string::npos);
}

TEST_F(SdkLog, SecondInitWithTheSameNameFailsUntilUninit) {
  ASSERT_TRUE(NuveskLoggerInit(folder_.string(), 2, 1, 1, "sdk", false));
  // The name is still registered, so spdlog throws and the call turns that into false.
  const std::string printed =
      stdout_of([&] { EXPECT_FALSE(NuveskLoggerInit(folder_.string(), 2, 1, 1, "sdk", false)); });
  EXPECT_EQ(printed, "set default logger failed\n");
  // The first logger remains the default and writes this line to its file.
  NuveskLogI(message("first"), "f", "Fn", 1);
  EXPECT_EQ(lines_of(folder_ / "sdk.log").size(), 1u);

  NuveskLoggerUninit();
  EXPECT_EQ(stdout_of([] { NuveskLogE(message("nobody"), "f", "Fn", 1); }), "");
  // The same arguments work again because the shutdown released the name.
  EXPECT_TRUE(NuveskLoggerInit(folder_.string(), 2, 1, 1, "sdk", false));
}

}  // namespace
