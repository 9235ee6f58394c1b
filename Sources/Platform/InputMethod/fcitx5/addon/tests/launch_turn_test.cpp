/*
 * Checks that LaunchTurn lets one holder at a time start the service, by a lock on a file that the
 * installer's start locks too, and that a missing or shared folder does not block a start.
 */
#include "Platform/InputMethod/fcitx5/addon/launch_turn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace tolv::fcitx5addon {
namespace {

class LaunchTurnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "launch-turn-XXXXXX";
    // mkdtemp makes the folder with mode 0700 and writes its name into `pattern`.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    lock_ = folder_ / "service.lock";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
  std::filesystem::path lock_;
};

TEST_F(LaunchTurnTest, IsTakenByOneStartAtATimeAndNeverWhileTheInstallerHoldsIt) {
  LaunchTurn addOn(lock_);
  LaunchTurn other(lock_);
  EXPECT_TRUE(addOn.take());
  EXPECT_TRUE(addOn.take()) << "held already";
  EXPECT_FALSE(other.take());
  addOn.release();
  EXPECT_TRUE(other.take());
  other.release();

  // The installer's start holds the same file.
  const int installer = ::open(lock_.c_str(), O_RDWR | O_CLOEXEC);
  // Opened without O_CREAT, so the lock file has to outlast release().
  ASSERT_GE(installer, 0);
  ASSERT_EQ(::flock(installer, LOCK_EX), 0);
  // A flock belongs to the open file, not the process, so this descriptor keeps `addOn` out as
  // another process would.
  EXPECT_FALSE(addOn.take());
  ::close(installer);
  EXPECT_TRUE(addOn.take());
}

TEST_F(LaunchTurnTest, AFolderNoInstallerUsesLeavesTheStartFree) {
  LaunchTurn missing(folder_ / "gone" / "service.lock");
  EXPECT_TRUE(missing.take());
  // Now other users can enter the folder, so both turns are granted and no file is made.
  ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
  LaunchTurn shared(lock_);
  LaunchTurn second(lock_);
  EXPECT_TRUE(shared.take());
  EXPECT_TRUE(second.take()) << "a folder others may write is no private one: no lock is held there";
  EXPECT_FALSE(std::filesystem::exists(lock_));
}

}  // namespace
}  // namespace tolv::fcitx5addon
