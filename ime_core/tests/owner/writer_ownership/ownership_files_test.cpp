/*
 * Tests the file-level pieces that writer ownership is built on: random tags, the canonical form
 * of a destination, the names of hidden files beside it, and the lock file. The paths are real
 * ones in a temporary folder, with links, directories and a named pipe placed where a regular file
 * is expected. The last test uses a second thread to show that the lock also excludes holders
 * within one process.
 */
#include "owner/writer_ownership/ownership_files.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace ime::writer_ownership {
namespace {

namespace fs = std::filesystem;

TEST(RandomTag, DrawsFreshBytes) {
  const auto a = random_tag();
  const auto b = random_tag();
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
}

TEST(CanonicalDestination, ResolvesParentsAndRefusesWhatIsNoFile) {
  testing::TempDir dir;
  const fs::path real = fs::canonical(dir.path());
  fs::create_directory(real / "models");
  fs::create_directory_symlink(real / "models", real / "via_link");
  std::ofstream(real / "models" / "en.json") << "{}";
  fs::create_symlink(real / "models" / "en.json", real / "models" / "link.json");

  // A missing file is named in the resolved parent; links among the parents
  // are resolved, so two paths to one file agree.
  EXPECT_EQ(*canonical_destination(real / "via_link" / "new.json"), real / "models" / "new.json");
  EXPECT_EQ(*canonical_destination(real / "via_link" / "en.json"), real / "models" / "en.json");
  // The ".." is resolved as well, so the result can be compared as plain text.
  EXPECT_EQ(*canonical_destination(real / "models" / ".." / "models" / "en.json"),
            real / "models" / "en.json");

  struct Case {
    const char* name;
    fs::path path;
    std::string message;
    model_storage::IoError::Kind kind;
  };
  using Kind = model_storage::IoError::Kind;
  // The kind tells the cases apart: an empty path is invalid input, a destination of the wrong
  // sort is invalid data, and a missing parent is the system's own error. The parent has to exist
  // to be resolved, while a missing final name was accepted above.
  const Case cases[] = {
      {"empty", "", "cannot make an empty path absolute", Kind::kInvalidInput},
      {"no final name", real / "models" / "", "destination must name a file", Kind::kInvalidData},
      {"final link", real / "models" / "link.json", "writer destination is not a regular file",
       Kind::kInvalidData},
      {"directory", real / "models", "writer destination is not a regular file", Kind::kInvalidData},
      {"missing parent", real / "absent" / "en.json", "No such file or directory", Kind::kOs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = canonical_destination(c.path);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message(), c.message);
    EXPECT_EQ(result.error().kind, c.kind);
  }
}

TEST(Sibling, HidesTheNameAndAppendsTheSuffix) {
  EXPECT_EQ(sibling("/a/b/zh_user.json", ".ownership.lock"), fs::path("/a/b/.zh_user.json.ownership.lock"));
  EXPECT_EQ(sibling("/a/identity", ".lock"), fs::path("/a/.identity.lock"));
}

TEST(AcquireLock, CreatesAPrivateLockFileAndRefusesOtherKinds) {
  testing::TempDir dir;
  {
    // The lock ends with this block, and the file is examined afterwards: releasing the lock
    // leaves the file in place, empty and open to its owner alone.
    const auto lock = acquire_lock(dir / ".m.ownership.lock");
    ASSERT_TRUE(lock.ok()) << lock.error().message();
  }
  struct stat status {};
  ASSERT_EQ(::stat((dir / ".m.ownership.lock").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(status.st_size, 0);

  // A named pipe can be opened by path much like a file, so the kind has to be checked after the
  // name is found.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const auto fifo = acquire_lock(dir / "fifo");
  ASSERT_FALSE(fifo.ok());
  EXPECT_EQ(fifo.error().message(), "writer data is not a regular file");

  fs::create_symlink(dir / ".m.ownership.lock", dir / "link");
  // The target is a good lock file, so the refusal is due to the link.
  const auto link = acquire_lock(dir / "link");
  ASSERT_FALSE(link.ok());
  EXPECT_EQ(link.error().kind, model_storage::IoError::Kind::kOs);  // never followed
}

// Locks that belong to a whole process, such as fcntl record locks, would let the second thread in
// at once.
TEST(AcquireLock, ExcludesASecondHolderInTheSameProcessUntilReleased) {
  testing::TempDir dir;
  const fs::path path = dir / ".m.ownership.lock";
  auto first = acquire_lock(path);
  ASSERT_TRUE(first.ok());
  std::atomic<bool> acquired = false;
  std::thread second([&] {
    const auto lock = acquire_lock(path);
    acquired = lock.ok();
  });
  // Gives the second thread time to reach the lock. If it starts late, `acquired` is still false,
  // so a slow machine cannot fail the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(acquired);
  { const OwnershipLock released = std::move(first).value(); }
  // The block above took over the first lock and released it at its end; without that release this
  // join would not return.
  second.join();
  EXPECT_TRUE(acquired);
}

}  // namespace
}  // namespace ime::writer_ownership
