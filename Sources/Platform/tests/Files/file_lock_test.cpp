/*
 * Tests the advisory lock and the creation of folders against real files in the test's home. The
 * lock test sets a holder and a waiting thread against each other and sends signals to the waiter
 * before it releases the lock. The lock and createDirectories calls return an error code, so
 * EXPECT_FALSE on one of them means success.
 */
#include "Platform/Files/file_lock.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "Platform/Files/folders.h"

namespace tolv::platform {
namespace {

// Does nothing, but has to exist: the default action of SIGUSR1 ends the process, and an ignored
// signal would not interrupt the wait.
void ignoreSignal(int) {}

TEST(LockFile, ExclusiveLocksOfTwoOpenFilesExcludeEachOtherAndSurviveSignals) {
  const auto file = Folders::home() / "test.lock";
  std::error_code error;
  auto holder = LockFile::open(file, 0, error);
  ASSERT_TRUE(holder) << error.message();
  ASSERT_FALSE(holder->lock(LockFile::Mode::kExclusive));

  // A handler without SA_RESTART, so the waiting flock returns EINTR.
  struct sigaction action {};
  action.sa_handler = ignoreSignal;
  struct sigaction previous {};
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

  // Atomic because it is read while the waiter may still write it; waitError is read after the
  // join and needs no such care.
  std::atomic<bool> acquired = false;
  std::error_code waitError;
  std::thread waiter([&] {
    std::error_code openError;
    // The file is opened a second time because flock locks belong to the open file, so two opens
    // conflict even within one process.
    auto second = LockFile::open(file, 0, openError);
    if (!second) return;
    waitError = second->lock(LockFile::Mode::kShared);
    acquired = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  for (int i = 0; i < 3; ++i) {
    ::pthread_kill(waiter.native_handle(), SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(acquired) << "an interrupted wait goes on waiting";
  // Gives up the lock, and must come before the join, which would otherwise wait for a thread that
  // cannot go on.
  holder.reset();
  waiter.join();
  EXPECT_TRUE(acquired);
  EXPECT_FALSE(waitError);
  ::sigaction(SIGUSR1, &previous, nullptr);
}

TEST(LockFile, OpeningFailsWithTheSystemsReason) {
  std::error_code error;
  EXPECT_FALSE(LockFile::open(Folders::home() / "missing" / "x.lock", 0, error));
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  const auto link = Folders::home() / "link.lock";
  std::filesystem::create_symlink(Folders::home() / "target", link);
  // O_NOFOLLOW makes the system refuse the link itself with ELOOP, whatever it points to.
  EXPECT_FALSE(LockFile::open(link, O_NOFOLLOW, error));
  EXPECT_EQ(error, std::error_code(ELOOP, std::generic_category()));
}

TEST(CreateDirectories, MakesOnlyTheMissingFoldersWithTheMode) {
  const auto existing = Folders::home() / "kept";
  std::filesystem::create_directories(existing);
  // The mode 0750 differs from the 0700 asked for below, so a change to the existing folder would
  // show.
  std::filesystem::permissions(existing, std::filesystem::perms::owner_all |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::group_exec);
  const auto before = std::filesystem::status(existing).permissions();
  EXPECT_FALSE(createDirectories(existing / "a" / "b", 0700));
  EXPECT_EQ(std::filesystem::status(existing).permissions(), before);
  EXPECT_EQ(std::filesystem::status(existing / "a").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  EXPECT_FALSE(createDirectories(existing / "a" / "b", 0700)) << "existing folders are fine";
  std::ofstream(existing / "file").put('x');
  EXPECT_TRUE(createDirectories(existing / "file" / "c", 0700));
}

}  // namespace
}  // namespace tolv::platform
