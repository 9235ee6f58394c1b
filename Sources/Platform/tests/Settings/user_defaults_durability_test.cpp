// Writers of the user defaults killed with SIGKILL at every step of a write,
// and writers on a full disk and on a read-only folder: whatever happens, the
// file holds the old or the new text, every failure is reported as one, the
// values stay readable and the next writer finds nothing left over. The disk
// cases run in a child process with a private mount namespace in which the
// folder is a small tmpfs.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Files/file_writing.h"
#include "Platform/Files/folders.h"
#include "Platform/Settings/user_defaults.h"
#include "Platform/tests/Files/test_files.h"

namespace tolv::platform {
namespace {

namespace fs = std::filesystem;

constexpr int kCannotMount = 77;
// Edited by hand: bytes that are not UTF-8 and a value ending in a carriage
// return, which no write of another key may touch.
const std::string kOldText = "[General]\nhand=\xFF edited\r\r\nkept=1\n";
const std::string kNewText = kOldText + "added=\"value\"\n";

using testing::contents;
using testing::namesIn;
using testing::writeBytes;

fs::path freshFolder(const std::string& name) {
  return testing::freshFolder(Folders::preferences() / "durability" / name);
}

const std::vector<std::string> kSettledNames = {"defaults.ini", "defaults.ini.lock"};

int failuresSoFar() {
  const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int failures = 0;
  for (int i = 0; i < result->total_part_count(); ++i) failures += result->GetTestPartResult(i).failed() ? 1 : 0;
  return failures;
}

// Runs `body` in a forked child and gives its exit status: 0 when every
// expectation in it held, 1 when one failed (it prints from the child), else
// what the child exited with, or 128 + the signal that ended it.
int runInChild(const std::function<void()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int before = failuresSoFar();
    body();
    ::_exit(failuresSoFar() > before ? 1 : 0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int stepPipe = -1;
int killAt = 0;
int stepsTaken = 0;

// Tells the parent about each step before perhaps dying right there.
void reportStep(FileWriteStep step) {
  const char byte = static_cast<char>(step);
  [[maybe_unused]] const auto written = ::write(stepPipe, &byte, 1);
  if (++stepsTaken == killAt) ::raise(SIGKILL);
}

struct KilledWrite {
  std::vector<FileWriteStep> steps;  // every step reached, the fatal one included
  int status = 0;
};

KilledWrite writeKilledAt(int step, const fs::path& file) {
  KilledWrite run;
  int fds[2];
  if (::pipe(fds) != 0) return run;
  run.status = runInChild([&] {
    ::close(fds[0]);
    stepPipe = fds[1];
    killAt = step;
    fileWriteStepHook = reportStep;
    EXPECT_TRUE(UserDefaults(file).set("added", "value"));
  });
  ::close(fds[1]);
  char byte;
  while (::read(fds[0], &byte, 1) == 1) run.steps.push_back(static_cast<FileWriteStep>(byte));
  ::close(fds[0]);
  return run;
}

TEST(UserDefaultsDurability, AWriterKilledAtAnyStepLeavesTheOldOrTheNewFile) {
  for (int step = 1;; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    const auto folder = freshFolder("killed");
    const auto file = folder / "defaults.ini";
    writeBytes(file, kOldText);

    const KilledWrite run = writeKilledAt(step, file);
    const bool renamed =
        std::find(run.steps.begin(), run.steps.end(), FileWriteStep::kRenamed) != run.steps.end();
    EXPECT_EQ(contents(file), renamed ? kNewText : kOldText);

    UserDefaults next(file);
    EXPECT_EQ(next.string("hand"), "\xFF edited\r");
    ASSERT_TRUE(next.set("next", 1));
    EXPECT_EQ(namesIn(folder), kSettledNames) << "the next writer removes what the killed one left";
    EXPECT_EQ(next.integer("kept"), 1);
    EXPECT_EQ(next.string("added"), renamed ? std::optional<std::string>("value") : std::nullopt);

    if (run.status != 128 + SIGKILL) {
      EXPECT_EQ(run.status, 0);
      // Created, written, synced and renamed, each killed once.
      EXPECT_EQ(step, 5);
      break;
    }
    if (step > 10) {
      ADD_FAILURE() << "the writer never finished";
      break;
    }
  }
}

// Runs `body` in a child in which `folder` is a fresh tmpfs of 64 KiB.
int runOnSmallDisk(const fs::path& folder, const std::function<void()>& body) {
  return runInChild([&] {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
      ::_exit(kCannotMount);
    }
    body();
  });
}

void expectPassed(int status) {
  if (status == kCannotMount) GTEST_SKIP() << "mounting a tmpfs needs root in a private mount namespace";
  EXPECT_EQ(status, 0);
}

// Fills the disk until a write fails; removing the file frees it again.
class Filler {
 public:
  explicit Filler(const fs::path& folder) : path_(folder / "filler") {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    for (const std::size_t size : {std::size_t{4096}, std::size_t{1}}) {
      const std::string block(size, 'x');
      while (::write(fd, block.data(), block.size()) > 0) {
      }
    }
    ::close(fd);
  }
  Filler(const Filler&) = delete;
  Filler& operator=(const Filler&) = delete;
  ~Filler() { fs::remove(path_); }

 private:
  fs::path path_;
};

TEST(UserDefaultsDurability, AFullDiskFailsTheWriteAndKeepsTheFile) {
  const auto folder = freshFolder("full");
  expectPassed(runOnSmallDisk(folder, [&] {
    const auto file = folder / "defaults.ini";
    writeBytes(file, kOldText);
    UserDefaults defaults(file);
    ASSERT_TRUE(defaults.set("kept", 1)) << "a write that changes nothing";
    {
      const Filler full(folder);
      EXPECT_FALSE(defaults.set("added", "value"));
      EXPECT_FALSE(defaults.remove("kept"));
      EXPECT_EQ(contents(file), kOldText);
      EXPECT_EQ(defaults.integer("kept"), 1);
      EXPECT_EQ(defaults.string("hand"), "\xFF edited\r");
    }
    EXPECT_EQ(namesIn(folder), kSettledNames);
    ASSERT_TRUE(defaults.set("added", "value"));
    EXPECT_EQ(contents(file), kNewText);
  }));
}

TEST(UserDefaultsDurability, AReadOnlyFolderFailsTheWriteAndKeepsReadsWorking) {
  const auto folder = freshFolder("read_only");
  expectPassed(runOnSmallDisk(folder, [&] {
    const auto file = folder / "defaults.ini";
    writeBytes(file, kOldText);
    UserDefaults defaults(file);
    ASSERT_TRUE(defaults.set("kept", 1));
    ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    EXPECT_FALSE(defaults.set("added", "value"));
    EXPECT_FALSE(defaults.remove("kept"));
    EXPECT_FALSE(defaults.withFileLock([] {}));
    EXPECT_EQ(contents(file), kOldText);
    EXPECT_EQ(defaults.integer("kept"), 1);
    EXPECT_EQ(defaults.string("hand"), "\xFF edited\r");
    EXPECT_EQ(namesIn(folder), kSettledNames);
  }));
}

}  // namespace
}  // namespace tolv::platform
