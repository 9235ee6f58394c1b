/*
 * Checks how an installation gets its lasting identity: the first load_or_create writes a file of
 * hex digits, and later calls read it back. A file with other content, a link or a directory in
 * its place is an error and is left as found. The tests also cover different paths to one file and
 * several processes that start at the same moment.
 */
#include "owner/writer_ownership/installation_id.h"

#include <unistd.h>

#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "owner/owner_fixture.h"
#include "temp_dir.h"

namespace ime::writer_ownership {
namespace {

namespace fs = std::filesystem;
using testing::read_text;

TEST(LocalInstallationId, IsCreatedOnceAndReadBack) {
  testing::TempDir dir;
  const auto created = LocalInstallationId::load_or_create(dir / "identity");
  ASSERT_TRUE(created.ok()) << created.error().message();
  EXPECT_EQ(created->path, fs::canonical(dir / "identity"));
  // The file holds the lower-case digits and one line feed, nothing more.
  EXPECT_EQ(read_text(dir / "identity"), to_hex(created->id) + "\n");
  EXPECT_TRUE(fs::exists(dir / ".identity.lock"));

  const auto again = LocalInstallationId::load_or_create(dir / "identity");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->id, created->id);

  // The digits without their line feed are accepted as well.
  std::ofstream(dir / "bare", std::ios::binary) << to_hex(created->id);
  EXPECT_EQ(LocalInstallationId::load_or_create(dir / "bare")->id, created->id);
}

TEST(LocalInstallationId, RefusesAnythingElse) {
  const std::string digits(64, 'a');
  struct Case {
    const char* name;
    std::string content;
    std::string message;
  };
  // The byte 0xff cannot occur in UTF-8, so that case fails with its own message before the digits
  // matter. The empty file counts as damaged and not as a first start, so no new identity is
  // written over it.
  const Case cases[] = {
      {"upper case", std::string(64, 'A') + "\n", "invalid local installation identity"},
      {"two line feeds", digits + "\n\n", "invalid local installation identity"},
      {"63 digits", digits.substr(1) + "\n", "invalid local installation identity"},
      {"empty", "", "invalid local installation identity"},
      {"not UTF-8", "\xff" + digits, "stream did not contain valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    std::ofstream(dir / "identity", std::ios::binary) << c.content;
    const auto loaded = LocalInstallationId::load_or_create(dir / "identity");
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().message(), c.message);
    EXPECT_EQ(loaded.error().kind, model_storage::IoError::Kind::kInvalidData);
    EXPECT_EQ(read_text(dir / "identity"), c.content);  // never replaced
  }
}

TEST(LocalInstallationId, PathsAreCanonicalAndLinksRefused) {
  testing::TempDir dir;
  const fs::path real = fs::canonical(dir.path());
  fs::create_directory(real / "support");
  fs::create_directory_symlink(real / "support", real / "alias");
  const auto direct = LocalInstallationId::load_or_create(real / "support" / "identity");
  // The link is among the parents here, so it is resolved and both calls reach one file; the
  // second reads what the first created.
  const auto aliased = LocalInstallationId::load_or_create(real / "alias" / "identity");
  ASSERT_TRUE(direct.ok() && aliased.ok());
  EXPECT_EQ(direct->path, aliased->path);
  EXPECT_EQ(direct->id, aliased->id);

  // This link leads to a valid identity file. It is refused for being a link at the final name,
  // unlike the linked parent above.
  fs::create_symlink(real / "support" / "identity", real / "link");
  for (const fs::path& refused : {real / "link", real / "support"}) {
    SCOPED_TRACE(refused.string());
    const auto loaded = LocalInstallationId::load_or_create(refused);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().message(), "writer destination is not a regular file");
  }
}

// Processes that start together agree on one identity: the identity lock
// makes all but the first read what the first wrote.
TEST(LocalInstallationId, ConcurrentFirstStartsAgree) {
  testing::TempDir dir;
  constexpr int kProcesses = 6;
  // One pipe for each child keeps the answers apart.
  int pipes[kProcesses][2];
  std::vector<pid_t> children;
  for (auto& pipe_fds : pipes) {
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // A failed expectation in a forked child would not reach the parent's test result, so the
    // child sends its digits, or "error", through the pipe. If all of them failed alike, the set
    // would still have one entry, and the comparison with the file would catch it.
    if (child == 0) {
      const auto loaded = LocalInstallationId::load_or_create(dir / "identity");
      const std::string text = loaded ? to_hex(loaded->id) : "error";
      [[maybe_unused]] const auto written = ::write(pipe_fds[1], text.data(), text.size());
      ::_exit(0);
    }
    ::close(pipe_fds[1]);
    children.push_back(child);
  }
  std::set<std::string> ids;
  for (auto& pipe_fds : pipes) {
    char buffer[128] = {};
    // The parent closes its write end before the next fork, so no later child holds it open. A
    // child that dies without writing therefore gives end of file here, an empty string in the
    // set, instead of a read that hangs.
    const ssize_t count = ::read(pipe_fds[0], buffer, sizeof buffer);
    ids.insert(std::string(buffer, count > 0 ? static_cast<std::size_t>(count) : 0));
    ::close(pipe_fds[0]);
  }
  // Collects each child so that no zombie process outlives the test.
  for (const pid_t child : children) ::waitpid(child, nullptr, 0);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(*ids.begin() + "\n", read_text(dir / "identity"));
}

}  // namespace
}  // namespace ime::writer_ownership
