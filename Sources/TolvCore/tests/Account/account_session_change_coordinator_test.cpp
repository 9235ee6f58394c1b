/*
 * Checks the coordinator that keeps the session's marker, and the digest of a rejected token, in a
 * "revision" file guarded by a lock. Most tests share a fixture with a scratch folder and one
 * coordinator over it, and compare the text on disk with what the coordinator reports. Marker
 * writes and digest checks run inside withGate, whose first argument is true for an exclusive
 * entry and false for a shared one. The last test repeats the behaviour without a folder, where
 * the state lives in the object alone.
 */
#include "TolvCore/Account/account_session_change_coordinator.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "TolvCore/Account/account_session_state.h"
#include "TolvCore/tests/Account/account_test_support.h"

namespace tolv::core {
namespace {

constexpr const char* kUuid = "0F8FAD5B-D9CB-469F-A165-70867728950E";
// SHA-256 of "abc", the standard's own example.
constexpr const char* kAbcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

class CoordinatorTest : public ::testing::Test {
 protected:
  // Plants the text without going through the coordinator. The folder has to exist first, or the
  // stream would fail silently; binary mode keeps each newline the single byte the cases mean.
  void writeRevision(const std::string& text) {
    std::filesystem::create_directories(directory);
    std::ofstream(directory / "revision", std::ios::binary) << text;
  }
  // A missing file comes back as an empty string, so the result alone does not tell it from an
  // empty file.
  std::string revision() const {
    std::ifstream in(directory / "revision", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Must stay above the coordinator: members are initialised in declaration order, and the
  // coordinator is built from this path.
  std::filesystem::path directory = testing::testFolder("account-session");
  AccountSessionChangeCoordinator coordinator{directory};
};

TEST_F(CoordinatorTest, WithoutARevisionFileTheMarkerIsInitialAndNoTokenRejected) {
  EXPECT_EQ(*coordinator.marker(), "initial");
  EXPECT_FALSE(*coordinator.withGate(
      false, [&] { return coordinator.cloudCredentialInvalidatedInsideGate("a.b.c"); }));
}

TEST_F(CoordinatorTest, OnlyWellFormedRevisionTextsGiveAMarker) {
  const std::string digest(64, 'a');
  struct Case {
    std::string text;
    std::optional<std::string> marker;  // absent: "ai.err.parse"
  };
  // An empty file is an error, although a missing one reads as "initial". The digest line takes
  // exactly 64 hex digits of either case: 63, 65, or 63 and a "g" are refused, and so is a newline
  // after it. The last row swaps the UUID's 36th character for "G", so the length is right and
  // only the digit is wrong.
  const Case cases[] = {
      {"initial", "initial"},
      {kUuid, kUuid},
      {"0f8fad5b-d9cb-469f-a165-70867728950e", "0f8fad5b-d9cb-469f-a165-70867728950e"},
      {std::string(kUuid) + "\n" + digest, kUuid},
      {std::string(kUuid) + "\n" + std::string(kAbcDigest).substr(0, 60) + "ABCD", kUuid},
      {"initial\n", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {std::string(kUuid) + "\n" + std::string(63, 'a'), std::nullopt},
      {std::string(kUuid) + "\n" + std::string(65, 'a'), std::nullopt},
      {std::string(kUuid) + "\n" + std::string(63, 'a') + "g", std::nullopt},
      {std::string(kUuid) + "\n" + digest + "\n", std::nullopt},
      {"{" + std::string(kUuid) + "}", std::nullopt},
      {std::string(kUuid).substr(0, 35) + "G", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    writeRevision(c.text);
    const auto marker = coordinator.marker();
    if (c.marker) {
      ASSERT_TRUE(marker.ok()) << marker.error().message;
      // The marker keeps the letter case of the file and comes without the digest line.
      EXPECT_EQ(*marker, *c.marker);
    } else {
      ASSERT_FALSE(marker.ok());
      EXPECT_EQ(marker.error(), AiError::parse());
    }
  }
}

TEST_F(CoordinatorTest, TheRejectedTokenIsRecordedAsItsDigestAndDroppedByTheNextChange) {
  ASSERT_EQ(AccountSessionChangeCoordinator::tokenDigest("abc"), kAbcDigest);
  ASSERT_TRUE(
      coordinator.withGate(true, [&] { return coordinator.writeMarkerInsideGate(kUuid, "abc"); }).ok());
  EXPECT_EQ(revision(), std::string(kUuid) + "\n" + kAbcDigest);
  // A shared entry is enough, as this only reads. The star unwraps the gate's result, so the check
  // itself must have succeeded.
  const auto invalidated = [&](const char* token) {
    return *coordinator.withGate(false,
                                 [&] { return coordinator.cloudCredentialInvalidatedInsideGate(token); });
  };
  EXPECT_TRUE(invalidated("abc"));
  EXPECT_FALSE(invalidated("abd"));

  // Passing no token writes the file without a second line, so the earlier digest is gone and
  // "abc" no longer counts as rejected.
  ASSERT_TRUE(
      coordinator.withGate(true, [&] { return coordinator.writeMarkerInsideGate("initial", std::nullopt); })
          .ok());
  EXPECT_EQ(revision(), "initial");
  EXPECT_FALSE(invalidated("abc"));

  // A second line that is no digest only fails the comparison.
  writeRevision(std::string(kUuid) + "\nzz");
  EXPECT_FALSE(invalidated("abc"));
}

TEST_F(CoordinatorTest, FilesArePrivateAndAStrayTemporaryFileChangesNothing) {
  ASSERT_TRUE(
      coordinator.withGate(true, [&] { return coordinator.writeMarkerInsideGate(kUuid, std::nullopt); })
          .ok());
  const auto mode = [](const std::filesystem::path& path) {
    // The mask (0777) drops the set-group-ID bit, which a new folder can inherit from its parent,
    // so only the access bits are compared.
    return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
  };
  using std::filesystem::perms;
  EXPECT_EQ(mode(directory), perms::owner_all);
  EXPECT_EQ(mode(directory / "revision"), perms::owner_read | perms::owner_write);
  EXPECT_EQ(mode(directory / "mutation.lock"), perms::owner_read | perms::owner_write);
  std::ofstream(directory / (".revision-" + std::string(kUuid))) << "garbage";
  EXPECT_EQ(*coordinator.marker(), kUuid);
  // The token never reaches a file.
  ASSERT_TRUE(
      coordinator.withGate(true, [&] { return coordinator.writeMarkerInsideGate(kUuid, "sec.ret.token"); })
          .ok());
  // Goes through every regular file of the folder, not just the revision, so a token left in the
  // lock file or a temporary one would be found too.
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("sec.ret.token"), std::string::npos) << entry.path();
  }
}

TEST_F(CoordinatorTest, AHookErrorAbortsTheMarkerWrite) {
  // Refuses kUuid alone, so the first write succeeds and leaves a known marker. Finding that
  // marker again after the refusal shows that the hook has its say before the stored text is
  // replaced.
  AccountSessionChangeCoordinator hooked(directory, [](const std::string& marker) -> Result<void, AiError> {
    if (marker == kUuid) return AiError{"refused", 0, std::nullopt};
    return {};
  });
  ASSERT_TRUE(
      hooked.withGate(true, [&] { return hooked.writeMarkerInsideGate("initial", std::nullopt); }).ok());
  const auto refused =
      hooked.withGate(true, [&] { return hooked.writeMarkerInsideGate(kUuid, std::nullopt); });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "refused");
  EXPECT_EQ(*hooked.marker(), "initial");
}

TEST_F(CoordinatorTest, FileSystemErrorsBecomeSessionFailures) {
  std::filesystem::create_directories(directory.parent_path());
  // Works only while nothing has created the folder yet, since a stream cannot open a directory
  // for writing. With a plain file at this path, no file below it can be opened.
  std::ofstream(directory) << "a file where the folder goes";
  const auto marker = coordinator.marker();
  ASSERT_FALSE(marker.ok());
  // rfind limited to position 0 is a prefix test; the reason after the colon depends on the system
  // and is left open.
  EXPECT_EQ(marker.error().message.rfind(accountSessionFailure().message + ": ", 0), 0u)
      << marker.error().message;
  EXPECT_EQ(marker.error().statusCode, 0);
}

TEST_F(CoordinatorTest, TheExclusiveGateShutsOutEveryOtherEntryOfAnyProcess) {
  // Each entry opens the lock file anew, so a second coordinator over the same
  // folder stands for another process.
  AccountSessionChangeCoordinator other(directory);
  std::atomic<bool> inside = false;
  std::atomic<bool> overlapped = false;
  std::thread holder([&] {
    (void)coordinator.withGate(true, [&]() -> Result<void, AiError> {
      // The flag is cleared before the gate is released, so an entry that had to wait reads false.
      // One let in during the 50 ms would read true.
      inside = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      inside = false;
      return {};
    });
  });
  while (!inside) std::this_thread::yield();
  (void)other.withGate(false, [&]() -> Result<void, AiError> {
    overlapped = inside.load();
    return {};
  });
  holder.join();
  EXPECT_FALSE(overlapped);

  // Shared entries do not wait for each other.
  const auto nested = other.withGate(false, [&] { return coordinator.marker(); });
  // The inner read runs on this thread while the outer shared entry is still held, so if it had to
  // wait for that entry the test would never end.
  EXPECT_TRUE(nested.ok());
}

TEST(CoordinatorInMemory, KeepsTheMarkerAndDigestWithoutFiles) {
  AccountSessionChangeCoordinator memory(std::nullopt);
  EXPECT_EQ(*memory.marker(), "initial");
  ASSERT_TRUE(memory.withGate(true, [&] { return memory.writeMarkerInsideGate(kUuid, "abc"); }).ok());
  EXPECT_EQ(*memory.marker(), kUuid);
  EXPECT_TRUE(*memory.withGate(false, [&] { return memory.cloudCredentialInvalidatedInsideGate("abc"); }));
  // Repeats the same marker without a token, so the digest is the only thing that changes.
  ASSERT_TRUE(memory.withGate(true, [&] { return memory.writeMarkerInsideGate(kUuid, std::nullopt); }).ok());
  EXPECT_FALSE(*memory.withGate(false, [&] { return memory.cloudCredentialInvalidatedInsideGate("abc"); }));
}

}  // namespace
}  // namespace tolv::core
