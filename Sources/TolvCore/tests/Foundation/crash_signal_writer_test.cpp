#include "TolvCore/Foundation/crash_signal_writer.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/tests/Files/test_files.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTail = R"(","detail":""})";

struct Child {
  pid_t pid = 0;
  int status = 0;  // as waitpid gives it
};

// Runs `body` in a forked child, which ends with exit code 0 when `body`
// returns.
Child runInChild(const std::function<void()>& body) {
  Child child;
  child.pid = fork();
  if (child.pid == 0) {
    body();
    _exit(0);
  }
  waitpid(child.pid, &child.status, 0);
  return child;
}

void writeToUnmappedPage() {
  auto* page = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  page[0] = 1;
}

using tolv::platform::testing::contents;

class CrashSignalWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("crash-writer-" + std::to_string(getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    tolv::platform::testing::freshFolder(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::vector<fs::path> reports() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path());
    return found;
  }

  fs::path folder;
};

TEST_F(CrashSignalWriterTest, EachFatalSignalLeavesItsReportAndStillEndsTheProcess) {
  struct Case {
    const char* name;
    int signal;
    void (*fault)();
  };
  const Case cases[] = {
      {"SIGSEGV", SIGSEGV, writeToUnmappedPage},
      {"SIGABRT", SIGABRT, [] { abort(); }},
      {"SIGILL", SIGILL, [] { __builtin_trap(); }},
      {"SIGBUS", SIGBUS, [] { raise(SIGBUS); }},
      {"SIGFPE", SIGFPE, [] { raise(SIGFPE); }},
      {"SIGTRAP", SIGTRAP, [] { raise(SIGTRAP); }},
  };
  const std::string prefix = R"({"kind":"signal","appVersion":"1.2 ✓","summary":")";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tolv::platform::testing::freshFolder(folder);
    const auto before = time(nullptr);
    const auto [child, status] = runInChild([&] {
      if (tolv_crash_signal_install(folder.c_str(), prefix.c_str()) != 0) _exit(3);
      c.fault();
    });
    const auto after = time(nullptr);

    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal);
    const auto found = reports();
    ASSERT_EQ(found.size(), 1U);
    const auto name = found.front().filename().string();
    bool namedByInstallTime = false;
    for (auto seconds = before; seconds <= after; ++seconds) {
      namedByInstallTime |= name == "sig-" + std::to_string(seconds) + "-" + std::to_string(child) + ".json";
    }
    EXPECT_TRUE(namedByInstallTime) << name;
    EXPECT_EQ(contents(found.front()), prefix + c.name + std::string(kTail));
    struct stat info {};
    ASSERT_EQ(stat(found.front().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
  }
}

TEST_F(CrashSignalWriterTest, AcceptsPrefixesUpTo8191Bytes) {
  const int accepted = runInChild([&] {
    const std::string prefix(8191, 'p');
    if (tolv_crash_signal_install(folder.c_str(), prefix.c_str()) != 0) _exit(3);
    // SIGABRT: the address sanitizer keeps a raised SIGSEGV for itself.
    raise(SIGABRT);
  }).status;
  ASSERT_TRUE(WIFSIGNALED(accepted));
  EXPECT_EQ(WTERMSIG(accepted), SIGABRT);
  ASSERT_EQ(reports().size(), 1U);
  EXPECT_EQ(contents(reports().front()), std::string(8191, 'p') + "SIGABRT" + std::string(kTail));

  tolv::platform::testing::freshFolder(folder);
  const int refused = runInChild([&] {
    struct sigaction before {};
    sigaction(SIGSEGV, nullptr, &before);
    const std::string prefix(8192, 'p');
    if (tolv_crash_signal_install(folder.c_str(), prefix.c_str()) != -1) _exit(3);
    // Nothing was installed: the handlers are those from before.
    struct sigaction after {};
    sigaction(SIGSEGV, nullptr, &after);
    if (after.sa_handler != before.sa_handler) _exit(4);
  }).status;
  ASSERT_TRUE(WIFEXITED(refused));
  EXPECT_EQ(WEXITSTATUS(refused), 0);
  EXPECT_TRUE(reports().empty());
}

TEST_F(CrashSignalWriterTest, AFailedInstallCanBeRetriedAndASecondInstallChangesNothing) {
  const auto elsewhere = folder / "elsewhere";
  fs::create_directories(elsewhere);
  const int status = runInChild([&] {
    if (tolv_crash_signal_install((folder / "missing").c_str(), "{\"first\":\"") != -1) _exit(3);
    if (tolv_crash_signal_install(folder.c_str(), "{\"second\":\"") != 0) _exit(4);
    if (tolv_crash_signal_install(elsewhere.c_str(), "{\"third\":\"") != 0) _exit(5);
    raise(SIGBUS);
  }).status;
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGBUS);
  EXPECT_TRUE(fs::is_empty(elsewhere));
  std::vector<fs::path> written;
  for (const auto& file : reports()) {
    if (file != elsewhere) written.push_back(file);
  }
  ASSERT_EQ(written.size(), 1U);
  EXPECT_EQ(contents(written.front()), "{\"second\":\"SIGBUS" + std::string(kTail));
}

TEST_F(CrashSignalWriterTest, ASecondFatalSignalWritesNothingMore) {
  const int status = runInChild([&] {
    if (tolv_crash_signal_install(folder.c_str(), "{\"summary\":\"") != 0) _exit(3);
    // The writer's handler, borrowed for a signal whose default action is to
    // be ignored: it claims the writer and the process lives on, so the
    // SIGSEGV that follows is a second fatal signal.
    struct sigaction writer {};
    sigaction(SIGSEGV, nullptr, &writer);
    sigaction(SIGURG, &writer, nullptr);
    raise(SIGURG);
    raise(SIGSEGV);
  }).status;
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  ASSERT_EQ(reports().size(), 1U);
  EXPECT_EQ(contents(reports().front()), "{\"summary\":\"" + std::string(kTail));
}

}  // namespace
