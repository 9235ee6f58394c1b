/*
 * Runs model file writes, reads and clean-up against a real temporary directory. A write is
 * prepared as a staged file next to its destination, then committed by a rename, then made
 * durable; the destination keeps its old bytes until the commit. The artifact tests plant
 * leftovers beside files with similar names and compare directory listings before and after, so
 * that both a missed leftover and a wrongly deleted file show up.
 */
#include "data/model_storage/model_storage.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include <gtest/gtest.h>

namespace ime::model_storage {
namespace {

namespace fs = std::filesystem;

class ModelStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so the pattern must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/model_storage_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    // Links in the path are resolved up front, because the tests hash path text themselves and
    // compare it with the hash in staged names.
    dir_ = fs::canonical(pattern);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The temporary stream is closed at the end of the statement, so the bytes can be read as soon
  // as this returns.
  void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Lists direct children only, but includes directories and dot files, so a forgotten staged file
  // is seen.
  std::set<std::string> names() const {
    std::set<std::string> result;
    for (const auto& entry : fs::directory_iterator(dir_)) result.insert(entry.path().filename());
    return result;
  }

  fs::path dir_;
};

TEST_F(ModelStorage, ReplacesADestinationDurably) {
  const fs::path destination = dir_ / "zh_user.json";
  write_file(destination, "old");
  auto prepared = PreparedModelWrite::prepare(destination, "new bytes");
  ASSERT_TRUE(prepared.ok()) << prepared.error().message();
  ASSERT_TRUE(prepared->staging().has_value());
  // The staged file is readable and writable by its owner alone, with no group or other bits.
  EXPECT_EQ(fs::status(*prepared->staging()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // Preparing has not touched the destination yet. The two stars open the result and then the
  // optional, which is empty for an absent file.
  EXPECT_EQ(**read_published_bytes(destination), "old");
  EXPECT_EQ(prepared->digest(), sha256(std::string_view("new bytes")));
  // Commit and finish_durability are called on moved objects: each step uses up the one before it,
  // which fixes their order.
  auto committed = std::move(*prepared).commit();
  ASSERT_TRUE(committed.ok()) << committed.error().message();
  EXPECT_TRUE(std::move(*committed).finish_durability().ok());
  EXPECT_EQ(**read_published_bytes(destination), "new bytes");
  EXPECT_EQ(names(), std::set<std::string>{"zh_user.json"});
}

TEST_F(ModelStorage, NamesStagedFilesByDestinationProcessAndSequence) {
  const fs::path destination = dir_ / "zh.json";
  const auto prefix = staging_prefix(destination);
  ASSERT_TRUE(prefix.ok());
  EXPECT_EQ(*prefix, ".ime-model-v2-" + to_hex(sha256(std::string_view((dir_ / "zh.json").native()))) + "-");
  // 14 characters of fixed text, 64 hex digits of the SHA-256 and the closing dash.
  EXPECT_EQ(prefix->size(), 79u);
  // Two paths to one regular file share a prefix; a link is hashed as itself.
  write_file(destination, "x");
  fs::create_directory(dir_ / "sub");
  EXPECT_EQ(*staging_prefix(dir_ / "sub" / ".." / "zh.json"), *prefix);
  fs::create_symlink(destination, dir_ / "link.json");
  EXPECT_EQ(*staging_prefix(dir_ / "link.json"),
            ".ime-model-v2-" + to_hex(sha256(std::string_view((dir_ / "link.json").native()))) + "-");

  auto prepared = PreparedModelWrite::prepare(destination, "y");
  ASSERT_TRUE(prepared.ok());
  const std::string name = prepared->staging()->filename();
  const std::string pid_part = std::to_string(::getpid()) + "-";
  ASSERT_TRUE(name.starts_with(*prefix + pid_part)) << name;
  // stoull stops at the first character that is no digit, so the ".tmp" ending does no harm. The
  // number is read from the name because earlier tests in this process may already have used up
  // some.
  const std::uint64_t sequence = std::stoull(name.substr(prefix->size() + pid_part.size()));
  // A leftover with the next sequence number is skipped, not reused.
  const fs::path leftover = dir_ / (*prefix + pid_part + std::to_string(sequence + 1) + ".tmp");
  write_file(leftover, "leftover");
  auto next = PreparedModelWrite::prepare(destination, "z");
  ASSERT_TRUE(next.ok());
  // If the first write got 5, the leftover sits on 6 and this write must get 7.
  EXPECT_EQ(next->staging()->filename(), *prefix + pid_part + std::to_string(sequence + 2) + ".tmp");
  EXPECT_EQ(**read_published_bytes(leftover), "leftover");
}

TEST_F(ModelStorage, DroppingAnUncommittedWriteRemovesTheStagedFile) {
  {
    auto prepared = PreparedModelWrite::prepare(dir_ / "a.json", "bytes");
    ASSERT_TRUE(prepared.ok());
  }
  // The write went out of scope without a commit, so neither a staged file nor a destination
  // remains.
  EXPECT_TRUE(names().empty());
}

TEST_F(ModelStorage, FailedRenameKeepsTheDestinationAndRemovesTheStagedFile) {
  const fs::path destination = dir_ / "model.json";
  fs::create_directories(destination / "inside");  // a non-empty directory cannot be replaced by a file
  auto prepared = PreparedModelWrite::prepare(destination, "bytes");
  // Preparing succeeds although the destination is a directory; the conflict only appears at the
  // rename.
  ASSERT_TRUE(prepared.ok());
  const auto committed = std::move(*prepared).commit();
  ASSERT_FALSE(committed.ok());
  EXPECT_EQ(names(), std::set<std::string>{"model.json"});
  EXPECT_TRUE(fs::is_directory(destination / "inside"));
}

TEST_F(ModelStorage, RefusesBadDestinations) {
  struct Case {
    const char* name;
    fs::path destination;
    // Left empty where the test asks only for a failure and does not pin the text.
    std::string message;
  };
  const Case cases[] = {
      {"empty", "", "cannot make an empty path absolute"},
      {"no final name", dir_ / "", "model destination must name a file"},
      {"missing directory", dir_ / "missing" / "a.json", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto prepared = PreparedModelWrite::prepare(c.destination, "x");
    ASSERT_FALSE(prepared.ok());
    if (!c.message.empty()) {
      EXPECT_EQ(prepared.error().message(), c.message);
    }
  }
  EXPECT_TRUE(names().empty());
}

TEST_F(ModelStorage, ReadsOnlyRegularFilesAndNeverFollowsAFinalLink) {
  // An absent file is a success without a value, not an error, so callers can tell it from a
  // failed read.
  EXPECT_FALSE(read_published_bytes(dir_ / "absent.json")->has_value());
  write_file(dir_ / "target.json", "t");
  fs::create_symlink(dir_ / "target.json", dir_ / "link.json");
  const auto through_link = read_published_bytes(dir_ / "link.json");
  ASSERT_FALSE(through_link.ok());
  EXPECT_EQ(through_link.error().kind, IoError::Kind::kOs);
  // A FIFO without a writer is refused, not waited on.
  ASSERT_EQ(::mkfifo((dir_ / "fifo.json").c_str(), 0600), 0);
  // Opening a FIFO for reading normally blocks until a writer comes, so a plain open would hang
  // the test here.
  for (const fs::path& odd : {dir_, dir_ / "fifo.json"}) {
    SCOPED_TRACE(odd.string());
    const auto refused = read_published_bytes(odd);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "model data is not a regular file");
  }
}

// Exactly one dot with digits on both sides. The names in the artifact tests show the same split:
// zh.12.5.tmp is removed and zh.12.tmp is kept.
TEST(NumericPair, AcceptsOnlyDigitsDotDigits) {
  EXPECT_TRUE(numeric_pair("12.5"));
  EXPECT_TRUE(numeric_pair("0.0"));
  for (const char* text : {"12", "12.", ".5", "1.2.3", "a.1", "1.b", ""}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(numeric_pair(text));
  }
}

class ModelArtifacts : public ModelStorage {
 protected:
  // The base set-up must run first, as it creates dir_. All the files marked "keep" resemble
  // leftovers or sit beside them but must survive: prefix_ with 77 lacks the sequence number, and
  // the name with 64 zeros carries the hash of a different destination.
  void SetUp() override {
    ModelStorage::SetUp();
    destination_ = dir_ / "zh.json";
    write_file(destination_, "{}");
    prefix_ = *staging_prefix(destination_);
    for (const char* name : {"zh.x.tmp", "zh.12.tmp", "other.json"}) write_file(dir_ / name, "keep");
    write_file(dir_ / (prefix_ + "77.tmp"), "keep");
    write_file(dir_ / (".ime-model-v2-" + std::string(64, '0') + "-77-3.tmp"), "keep");
  }

  // The second argument lists paths that clean-up must leave alone, whether or not they exist.
  IoStatus remove() {
    return remove_model_artifacts(
        destination_, {dir_ / ".identity", dir_ / ".identity.lock", dir_ / ".zh.json.ownership.json",
                       dir_ / ".zh.json.ownership.lock"});
  }

  fs::path destination_;
  std::string prefix_;
};

TEST_F(ModelArtifacts, RemovesStagedAndLegacyLeftoversOnly) {
  const std::string staged = prefix_ + "77-3.tmp";
  for (const std::string& name :
       {staged, std::string("zh.tmp"), std::string("zh.corrupt"), std::string("zh.12.5.tmp")}) {
    write_file(dir_ / name, "leftover");
  }
  write_file(dir_ / ".zh.json.ownership.json", "protected");
  const auto before = names();
  const auto status = remove();
  ASSERT_TRUE(status.ok()) << status.error().message();
  // Starting from the earlier listing and erasing four names also proves that the destination, the
  // protected file and the lookalikes are still there.
  auto expected = before;
  for (const std::string& name :
       {staged, std::string("zh.tmp"), std::string("zh.corrupt"), std::string("zh.12.5.tmp")}) {
    expected.erase(name);
  }
  EXPECT_EQ(names(), expected);
}

TEST_F(ModelArtifacts, AmbiguousStemStopsLegacyCleanUpButNotStagedCleanUp) {
  // zh.txt and zh.json share the stem zh, so zh.tmp could belong to either of them. Clean-up then
  // reports an error and deletes nothing.
  write_file(dir_ / "zh.txt", "another model");
  write_file(dir_ / "zh.tmp", "legacy");
  const auto before = names();
  const auto status = remove();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "legacy model artifacts have an ambiguous destination stem");
  EXPECT_EQ(names(), before);

  // With zh.tmp gone no legacy file is in doubt, and the shared stem alone does not stop staged
  // files from being removed, since their names carry the hash of the full path.
  fs::remove(dir_ / "zh.tmp");
  write_file(dir_ / (prefix_ + "1-2.tmp"), "staged");
  ASSERT_TRUE(remove().ok());
  EXPECT_FALSE(fs::exists(dir_ / (prefix_ + "1-2.tmp")));
  EXPECT_TRUE(fs::exists(dir_ / "zh.txt"));
}

TEST_F(ModelArtifacts, ArtifactOwnedByAnotherModelStopsEverything) {
  write_file(dir_ / (prefix_ + "1-2.tmp"), "staged");
  write_file(dir_ / "zh.tmp", "legacy");
  // Ownership files are named after their model file, so this one marks zh.tmp as a model in its
  // own right and not a leftover of zh.json.
  write_file(dir_ / ".zh.tmp.ownership.lock", "");
  const auto before = names();
  const auto status = remove();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "model artifact name is owned by another model");
  // Even the staged file, which is clearly a leftover of this destination, stays: the ownership
  // conflict has to be found before the first deletion.
  EXPECT_EQ(names(), before);
}

TEST_F(ModelArtifacts, RefusesAnArtifactThatIsNotARegularFile) {
  // The name is that of a legacy leftover, but a directory under it is reported as an error and
  // not skipped.
  fs::create_directory(dir_ / "zh.corrupt");
  const auto status = remove();
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().message(), "model artifact is not a regular file");
}

}  // namespace
}  // namespace ime::model_storage
