// Writers on a full disk and on a read-only folder: each failure is
// reported as one, the old model stays in place and readable, and the next
// writer finds a consistent record. Each case runs in a child process with
// a private mount namespace whose temporary folder is a small tmpfs.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "engine/engine/engine_fixture.h"
#include "owner/model_publication/engine_model_writer.h"
#include "owner/owner_fixture.h"

namespace ime::model_publication {
namespace {

namespace fs = std::filesystem;
using engine::Engine;
using testing::learn_through;
using testing::learned;
using testing::lock_is_free;
using testing::OwnerFolder;
using user_model::UserModel;
using writer_ownership::Binding;
using writer_ownership::Checkpoint;
using writer_ownership::WriterTransaction;

constexpr WriterPurpose kLearning = WriterPurpose::kAutomaticLearning;
constexpr int kCannotMount = 77;
constexpr const char* kNoSpace = "No space left on device";

// Runs `body` in a child whose temporary folder is a fresh tmpfs of 256 KiB.
int run_on_small_disk(const std::function<void(const fs::path& mount)>& body) {
  return testing::run_in_child([&] {
    const fs::path mount = fs::temp_directory_path();
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=256k,mode=0700") != 0) {
      ::_exit(kCannotMount);
    }
    body(mount);
  });
}

// Fills the disk until a write fails; removing the file frees it again.
class Filler {
 public:
  explicit Filler(const fs::path& dir) : path_(dir / "filler") {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }
  Filler(const Filler&) = delete;
  Filler& operator=(const Filler&) = delete;
  ~Filler() { fs::remove(path_); }

 private:
  fs::path path_;
};

// What every failure must leave: the old model readable with its old values,
// a clean record of the old state, nothing staged, the lock free.
void expect_old_state_kept(const OwnerFolder& folder, const std::string& old_bytes,
                           const Checkpoint& old_state) {
  EXPECT_EQ(folder.model_bytes(), old_bytes);
  EXPECT_EQ(std::get<Binding::Clean>(folder.record()->phase).checkpoint, old_state);
  EXPECT_EQ(folder.names(), folder.settled_names());
  EXPECT_TRUE(lock_is_free(folder.lock_path()));
}

void expect_result(int status) {
  if (status == kCannotMount) GTEST_SKIP() << "mounting a tmpfs needs root in a private mount namespace";
  EXPECT_EQ(status, 0);
}

std::vector<std::string> many_words(int count) {
  std::vector<std::string> words;
  for (int i = 0; i < count; ++i) words.push_back("word" + std::to_string(100000 + i));
  return words;
}

TEST(FullDisk, AModelTooLargeForTheDiskIsRefusedBeforeAnythingChanges) {
  testing::LanguageFolder language;
  const Engine shell = language.shell("en", {{"hello", 5}});
  expect_result(run_on_small_disk([&](const fs::path&) {
    OwnerFolder folder;
    const Checkpoint old_state = learn_through(folder, {"old"});
    const std::string old_bytes = *folder.model_bytes();
    Engine live = shell;
    live.set_user(folder.model());
    auto writer = EngineModelWriter::persistent(live, folder.begin(kLearning));
    ASSERT_TRUE(writer.ok());
    writer->candidate().user_mut()->learn(many_words(20000), 1);
    const auto prepared = std::move(writer).value().prepare(kLearning);
    ASSERT_FALSE(prepared.ok());
    EXPECT_EQ(prepared.error().message(), kNoSpace);
    EXPECT_EQ(live.user()->model().uni.count("old"), 1u);
    expect_old_state_kept(folder, old_bytes, old_state);
  }));
}

TEST(FullDisk, ADiskThatFillsBeforeTheAnnouncementKeepsTheOldModel) {
  expect_result(run_on_small_disk([&](const fs::path& mount) {
    OwnerFolder folder;
    const Checkpoint old_state = learn_through(folder, {"old"});
    const std::string old_bytes = *folder.model_bytes();
    WriterTransaction transaction = folder.begin(kLearning);
    user_model::PreparedCandidate candidate =
        testing::staged(learned(transaction.snapshot(), {"new"}), kLearning);
    {
      const Filler full(mount);
      const auto prepared = std::move(transaction).prepare(std::move(candidate), kLearning);
      ASSERT_FALSE(prepared.ok());
      EXPECT_EQ(prepared.error().message(), kNoSpace);
    }
    expect_old_state_kept(folder, old_bytes, old_state);
    EXPECT_EQ(folder.begin(kLearning).checkpoint(), old_state);
  }));
}

// The new model is in place when the disk fills: the publication says that
// its record could not be written, and the next writer rolls it forward.
TEST(FullDisk, ADiskThatFillsAfterTheCommitIsReportedAndRolledForward) {
  testing::LanguageFolder language;
  const Engine shell = language.shell("en", {{"hello", 5}});
  expect_result(run_on_small_disk([&](const fs::path& mount) {
    OwnerFolder folder;
    const Checkpoint old_state = learn_through(folder, {"old"});
    Engine live = shell;
    live.set_user(folder.model());
    auto writer = EngineModelWriter::persistent(live, folder.begin(kLearning));
    ASSERT_TRUE(writer.ok());
    writer->candidate().user_mut()->learn({"new"}, 1);
    auto prepared = std::move(writer).value().prepare(kLearning);
    ASSERT_TRUE(prepared.ok());
    auto published = std::move(prepared).value().publish(live);
    ASSERT_TRUE(std::holds_alternative<CommittedEnginePublication>(published));
    PublicationOutcome outcome;
    {
      const Filler full(mount);
      outcome = std::get<CommittedEnginePublication>(std::move(published)).finish_durability();
    }
    ASSERT_TRUE(outcome.ownership && outcome.ownership->error);
    EXPECT_EQ(outcome.ownership->error->message(), kNoSpace);
    EXPECT_FALSE(outcome.stamp);
    EXPECT_TRUE(std::holds_alternative<Binding::Pending>(folder.record()->phase));

    const WriterTransaction next = folder.begin(kLearning);
    EXPECT_EQ(next.checkpoint().writer, old_state.writer);
    EXPECT_EQ(next.checkpoint().image, writer_ownership::image_of(folder.model_bytes()));
    EXPECT_TRUE(next.snapshot().same_published_values(*live.user()));
    EXPECT_TRUE(std::holds_alternative<Binding::Clean>(folder.record()->phase));
  }));
}

TEST(ReadOnlyFolder, NoWriterBeginsAndTheModelStaysReadable) {
  expect_result(run_on_small_disk([&](const fs::path& mount) {
    OwnerFolder folder;
    const Checkpoint old_state = learn_through(folder, {"old"});
    const std::string old_bytes = *folder.model_bytes();
    ASSERT_EQ(::mount(nullptr, mount.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    for (const WriterPurpose purpose : {WriterPurpose::kRead, kLearning, WriterPurpose::kReset}) {
      SCOPED_TRACE(static_cast<int>(purpose));
      const auto transaction = WriterTransaction::begin(folder.installation(), folder.model(), purpose);
      ASSERT_FALSE(transaction.ok());
      EXPECT_EQ(transaction.error().message(), "Read-only file system");
    }
    EXPECT_EQ(folder.model_bytes(), old_bytes);
    EXPECT_EQ(folder.model().model().uni.count("old"), 1u);
    EXPECT_EQ(std::get<Binding::Clean>(folder.record()->phase).checkpoint, old_state);
  }));
}

}  // namespace
}  // namespace ime::model_publication
