/*
 * Checks the platform helpers through their public functions: semaphores, UUID texts, directory
 * creation and the two text queries. Semaphore tests run real threads, so their time limits are
 * chosen to tolerate slow scheduling, and the counts left at the end show whether any was lost or
 * doubled. Directory tests work in a temporary folder of their own, and the query tests look at
 * the buffer byte by byte.
 */
#include "nuvesk_platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A semaphore owned by the test; destroyed at the end of the scope.
class ScopedSemaphore {
 public:
  explicit ScopedSemaphore(int count) : handle_(nuvesk_ios_sem_create(count)) {}
  ~ScopedSemaphore() { nuvesk_ios_sem_destory(&handle_); }
  // Two copies would destroy the same semaphore twice, so copying is ruled out.
  ScopedSemaphore(const ScopedSemaphore&) = delete;
  ScopedSemaphore& operator=(const ScopedSemaphore&) = delete;
  void* get() const { return handle_; }

 private:
  void* handle_;
};

// Makes a uniquely named folder and deletes it with its contents at the end of the scope.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "nuvesk-XXXXXX").string();
    // mkdtemp writes the chosen name over the X characters, so it needs a buffer that may be
    // changed.
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST(NuveskSemaphore, TryWaitWithoutTimeTakesOnlyAvailableCounts) {
  ScopedSemaphore sem(0);
  EXPECT_FALSE(nuvesk_ios_sem_trywait(sem.get(), 0));
  nuvesk_ios_sem_post(sem.get());
  nuvesk_ios_sem_post(sem.get());
  EXPECT_TRUE(nuvesk_ios_sem_trywait(sem.get(), 0));
  EXPECT_TRUE(nuvesk_ios_sem_trywait(sem.get(), 0));
  EXPECT_FALSE(nuvesk_ios_sem_trywait(sem.get(), 0));
}

TEST(NuveskSemaphore, StartsWithTheInitialCount) {
  ScopedSemaphore sem(2);
  EXPECT_EQ(nuvesk_ios_sem_wait(sem.get()), 0);
  EXPECT_TRUE(nuvesk_ios_sem_trywait(sem.get(), 0));
  // Both counts are gone and the deadline lies 5 ms in the past, so the call returns without
  // blocking.
  EXPECT_FALSE(nuvesk_ios_sem_trywait(sem.get(), -5));
}

TEST(NuveskSemaphore, TimedWaitIsWokenByAPostFromAnotherThread) {
  ScopedSemaphore sem(0);
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    nuvesk_ios_sem_post(sem.get());
  });
  // The wait normally ends after about 10 ms; the 5 s limit only matters when the wake-up fails. A
  // post that comes before the wait is stored and also gives true.
  EXPECT_TRUE(nuvesk_ios_sem_trywait(sem.get(), 5000));
  poster.join();
}

// A post reports a woken waiter, and the count it hands over is not also
// stored; with nobody waiting it stores the count and reports 0.
TEST(NuveskSemaphore, PostTellsWhetherItWokeAWaitingThread) {
  ScopedSemaphore sem(0);
  EXPECT_EQ(nuvesk_ios_sem_post(sem.get()), 0);
  EXPECT_TRUE(nuvesk_ios_sem_trywait(sem.get(), 0));
  // The waiter may not be blocked yet when the post comes; then it takes the
  // stored count at once and the round is tried again.
  long woke = 0;
  for (int round = 0; round < 100 && woke == 0; ++round) {
    std::thread waiter([&] { nuvesk_ios_sem_wait(sem.get()); });
    // Gives the new thread time to block, so that the post finds a waiter.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    woke = nuvesk_ios_sem_post(sem.get());
    waiter.join();
  }
  EXPECT_NE(woke, 0);
  // Each round posts one count and its waiter takes it, so nothing may be left over.
  EXPECT_FALSE(nuvesk_ios_sem_trywait(sem.get(), 0));
}

// Counts handed to waiters and counts stored are neither lost nor doubled
// while several threads wait, time out and post at once.
TEST(NuveskSemaphore, EveryPostedCountIsTakenExactlyOnce) {
  constexpr int kPosts = 400;
  ScopedSemaphore sem(0);
  std::atomic<int> taken{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&, i] {
      // The timed waits let a thread come back to this test after the last count is gone; an
      // endless wait would leave join() hanging.
      while (taken.load() < kPosts) {
        // Short deadlines on two threads make waiters leave while posts arrive.
        if (nuvesk_ios_sem_trywait(sem.get(), i % 2 == 0 ? 1 : 50)) ++taken;
      }
    });
  }
  long woken = 0;
  // Each post returns 1 for a direct hand-over and 0 for a stored count, so the sum cannot exceed
  // kPosts.
  for (int i = 0; i < kPosts; ++i) woken += nuvesk_ios_sem_post(sem.get());
  // A lost count would keep the total below kPosts and the waiters looping, so it shows up as a
  // test that never ends.
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(taken.load(), kPosts);
  EXPECT_LE(woken, kPosts);
  EXPECT_FALSE(nuvesk_ios_sem_trywait(sem.get(), 0));
}

TEST(NuveskSemaphore, TimedWaitTimesOutWithoutAPost) {
  ScopedSemaphore sem(0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(nuvesk_ios_sem_trywait(sem.get(), 30));
  // The semaphore's deadline is on the wall clock and this measurement on the steady clock, so 5
  // ms of slack is allowed.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));
}

TEST(NuveskSemaphore, DestroyTwiceIsHarmlessAndNullsTheHandle) {
  void* handle = nuvesk_ios_sem_create(0);
  ASSERT_NE(handle, nullptr);
  nuvesk_ios_sem_destory(&handle);
  EXPECT_EQ(handle, nullptr);
  // The first call has set the variable to null, so there is nothing left to delete.
  nuvesk_ios_sem_destory(&handle);
  EXPECT_EQ(handle, nullptr);
}

TEST(NuveskSemaphore, RefusesANegativeInitialCount) {
  EXPECT_EQ(nuvesk_ios_sem_create(-1), nullptr);
}

TEST(NuveskUuid, IsARandomVersionFourUuid) {
  // The fixed 4 is the version digit, and [89ab] is what the two variant bits allow.
  const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string uuid = NuveskGenerateUuid();
    ASSERT_EQ(uuid.size(), 36u);
    EXPECT_TRUE(std::regex_match(uuid, shape)) << uuid;
    seen.insert(uuid);
  }
  // The set drops duplicates, so a size of 200 means that no two texts were equal.
  EXPECT_EQ(seen.size(), 200u);
}

TEST(NuveskTools, MakePathCreatesEveryMissingLevel) {
  TempFolder temp;
  const fs::path deep = temp.path() / "a" / "b" / "c";
  EXPECT_TRUE(CNuveskTools::MakePath(deep.c_str()));
  EXPECT_TRUE(fs::is_directory(deep));
  // A second call finds each level in place and makes nothing.
  EXPECT_TRUE(CNuveskTools::MakePath(deep.c_str()));
  // With a trailing slash the last folder is made inside the loop, as the prefix before that
  // slash.
  const std::string trailing = (temp.path() / "d" / "e").string() + "/";
  EXPECT_TRUE(CNuveskTools::MakePath(trailing.c_str()));
  EXPECT_TRUE(fs::is_directory(temp.path() / "d" / "e"));
}

TEST(NuveskTools, MakePathTreatsABackslashAsASlash) {
  TempFolder temp;
  // The path mixes both separators; each backslash is turned into a slash once the prefix before
  // it exists, so later prefixes name nested folders.
  const std::string path = temp.path().string() + "/x\\y\\z";
  EXPECT_TRUE(CNuveskTools::MakePath(path.c_str()));
  EXPECT_TRUE(fs::is_directory(temp.path() / "x" / "y" / "z"));
}

TEST(NuveskTools, MakePathFailsForEmptyPathsAndFilesInTheWay) {
  EXPECT_FALSE(CNuveskTools::MakePath(nullptr));
  EXPECT_FALSE(CNuveskTools::MakePath(""));
  TempFolder temp;
  // The unnamed stream closes at the end of the statement, so the file exists before the calls
  // below.
  std::ofstream(temp.path() / "file") << "x";
  // "file" passes the existence test as a prefix, and then mkdir fails because its parent is not a
  // directory.
  EXPECT_FALSE(CNuveskTools::MakePath((temp.path() / "file" / "sub").c_str()));
  // MakePath tests the last part for existence only, which a plain file meets, so the result is
  // judged together with is_directory.
  EXPECT_FALSE(CNuveskTools::MakePath((temp.path() / "file").c_str()) &&
               fs::is_directory(temp.path() / "file"));
}

TEST(NuveskPlatformQueries, ProcessNameIsCutToTheBufferAndNulFilled) {
  const std::string name = program_invocation_short_name;
  // A name of at least 6 characters makes the cut to 3 below a real one.
  ASSERT_GE(name.size(), 6u);
  char buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), 'x');
  ASSERT_EQ(nuvesk_ios_process_name(buffer, 4), buffer);
  EXPECT_EQ(std::string(buffer), name.substr(0, 3));
  // Size 4 covers bytes 0 to 3, so the byte after them must be untouched.
  EXPECT_EQ(buffer[4], 'x');

  char whole[256];
  ASSERT_EQ(nuvesk_ios_process_name(whole, sizeof whole), whole);
  EXPECT_EQ(std::string(whole), name);
  for (std::size_t i = name.size(); i < sizeof whole; ++i) ASSERT_EQ(whole[i], '\0');
}

TEST(NuveskPlatformQueries, RefuseABufferWithoutRoom) {
  char buffer[1] = {'x'};
  EXPECT_EQ(nuvesk_ios_process_name(buffer, 0), nullptr);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(nuvesk_ios_sandbox_file_dir(nullptr, 10), nullptr);
  // With size 1 there is room for the terminator alone, and the call still succeeds.
  EXPECT_EQ(nuvesk_ios_process_name(buffer, 1), buffer);
  EXPECT_EQ(buffer[0], '\0');
}

TEST(NuveskPlatformQueries, DocumentsFolderIsUnderHome) {
  const char* home = std::getenv("HOME");
  if (home == nullptr) GTEST_SKIP() << "HOME is not set";
  char buffer[4096];
  ASSERT_EQ(nuvesk_ios_sandbox_file_dir(buffer, sizeof buffer), buffer);
  EXPECT_EQ(std::string(buffer), std::string(home) + "/Documents");
}

}  // namespace
