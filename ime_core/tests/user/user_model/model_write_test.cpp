/*
 * Writes user models to real temporary directories and checks both what lands on disk and what the
 * handle holds afterwards. Direct saves and published candidates are followed to their outcome
 * kind, the directory listing and, in places, a reopening of the file. Two tests reach into the
 * middle of a write through model_storage::write_step_hook: one probes the ownership lock, the
 * other kills a forked child. The hook is global, so a test that sets it in its own process has to
 * clear it again.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "user/user_model/user_model.h"

namespace ime::user_model {
namespace {

namespace fs = std::filesystem;
using Kind = ModelSaveOutcome::Kind;
using model_storage::WriteStep;

// The model is for "en", without a block list or case folding. A missing file is accepted, so the
// same helper starts a fresh model and reopens a saved one.
UserModel attached(const fs::path& file, bool incognito = false) {
  auto model = UserModel::create("en", file, std::nullopt, incognito, false);
  EXPECT_TRUE(model.ok()) << model.error().message;
  return std::move(model).value();
}

// The names are sorted because directory_iterator yields them in no defined order, while the tests
// compare whole lists.
std::vector<fs::path> listing(const fs::path& dir) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The model file and the lock every writer of it holds.
const std::vector<fs::path> kSavedNames = {".en_user.json.ownership.lock", "en_user.json"};

TEST(UserModelWrite, SaveWritesAPrivateFileThatDecodesToTheSameValues) {
  testing::TempDir dir;
  UserModel model = attached(dir / "en_user.json");
  model.learn({"hello", "world"}, 1);
  const ModelSaveOutcome outcome = model.save();
  EXPECT_EQ(outcome.kind, Kind::kDurable);
  EXPECT_EQ(listing(dir.path()), kSavedNames);
  struct stat status {};
  ASSERT_EQ(::stat((dir / "en_user.json").c_str(), &status), 0);
  // The mask keeps the nine permission bits; 0600 leaves reading and writing to the owner alone.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_TRUE(attached(dir / "en_user.json").same_published_values(model));
}

TEST(UserModelWrite, SavesAreSkippedWithoutAttachmentOrWhileIncognito) {
  auto loose = UserModel::create("en", std::nullopt, std::nullopt, false, false);
  ASSERT_TRUE(loose.ok());
  EXPECT_EQ(loose->save().kind, Kind::kSkipped);
  testing::TempDir dir;
  EXPECT_EQ(attached(dir / "en_user.json", true).save().kind, Kind::kSkipped);
  // The directory stays wholly empty: a skipped save does not create the lock file either.
  EXPECT_TRUE(listing(dir.path()).empty());
}

TEST(UserModelWrite, IncognitoSkipsOnlyLearningWrites) {
  struct Case {
    WriterPurpose purpose;
    Kind kind;
  };
  const Case cases[] = {{WriterPurpose::kAutomaticLearning, Kind::kSkipped},
                        {WriterPurpose::kExplicitFeedback, Kind::kDurable},
                        {WriterPurpose::kImport, Kind::kDurable},
                        {WriterPurpose::kReset, Kind::kDurable}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.purpose));
    testing::TempDir dir;
    UserModel handle = attached(dir / "en_user.json", true);
    // The copy shares its model with handle until model_mut() gives it one of its own, so handle
    // still has the old values when publishing starts.
    UserModel candidate = handle;
    candidate.model_mut().uni["w"] = 2;
    EXPECT_EQ(handle.publish_candidate(candidate, c.purpose).kind, c.kind);
    EXPECT_EQ(handle.model().uni.at("w"), 2);  // installed either way
    EXPECT_EQ(fs::exists(dir / "en_user.json"), c.kind == Kind::kDurable);
  }
}

TEST(UserModelWrite, FailedPublicationLeavesTheHandleOnTheOldModel) {
  testing::TempDir dir;
  UserModel handle = attached(dir / "en_user.json");
  // The address is kept, not a copy, so that even swapping in an equal model would show up as a
  // change.
  const PublishedModel* before = &handle.model();
  UserModel candidate = handle;
  candidate.model_mut().uni["w"] = 1;

  const ModelSaveOutcome read_only = handle.publish_candidate(candidate, WriterPurpose::kRead);
  EXPECT_EQ(read_only.kind, Kind::kFailed);
  EXPECT_EQ(read_only.error->message, "read-only transactions cannot prepare a model write");

  fs::create_directory(dir / "en_user.json");  // a directory cannot be replaced by a file
  const ModelSaveOutcome refused = handle.publish_candidate(candidate, WriterPurpose::kAutomaticLearning);
  EXPECT_EQ(refused.kind, Kind::kFailed);
  EXPECT_EQ(&handle.model(), before);
  // Comparing the whole listing also shows that the refused write left no lock file.
  EXPECT_EQ(listing(dir.path()), std::vector<fs::path>{"en_user.json"});  // no staged file left

  UserModel broken = handle;
  // JSON has no number for infinity, so a model holding one cannot be saved.
  broken.model_mut().uni["w"] = std::numeric_limits<double>::infinity();
  EXPECT_EQ(broken.save().kind, Kind::kFailed);
}

TEST(UserModelWrite, PreparedCandidateIsTheDecodingOfItsOwnSnapshot) {
  testing::TempDir dir;
  UserModel candidate = attached(dir / "en_user.json");
  // Writing to uni directly bypasses learn(), so the mass still says 0 while the count says 4. The
  // prepared model reports a mass of 4 because it was read back from the snapshot text, where the
  // mass is summed anew from the counts.
  candidate.model_mut().uni["w"] = 4;  // mass deliberately left behind
  fs::path staged;
  {
    auto prepared =
        UserModel::prepare_for_mutation_with_snapshot(candidate, WriterPurpose::kAutomaticLearning);
    ASSERT_TRUE(prepared.ok()) << prepared.error().message;
    EXPECT_EQ(prepared->model.model().mass, 4);
    ASSERT_TRUE(prepared->write && prepared->write->staging());
    // The path is copied out because prepared ends with this block, and its end is what removes
    // the staged file that was never committed.
    staged = *prepared->write->staging();
    EXPECT_TRUE(fs::exists(staged));
  }
  EXPECT_FALSE(fs::exists(staged));
}

// The hook receives nothing but the step, so the path to probe and the answer travel through these
// globals.
fs::path lock_to_probe;
bool lock_was_held = false;

// Whether another holder would have to wait for the lock, seen from the
// moment the staged file exists.
void probe_lock(WriteStep step) {
  if (step != WriteStep::kCreated) return;
  // An flock belongs to the open file description, so this second open conflicts with the writer's
  // lock even though both sit in one process. Without O_CREAT a missing lock file gives -1, which
  // counts as not held.
  const int fd = ::open(lock_to_probe.c_str(), O_RDWR | O_CLOEXEC);
  lock_was_held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (fd >= 0) ::close(fd);
}

// A writer lease takes the same lock, so neither steps on the other's write,
// and whoever holds it may take any staged file for a dead writer's.
TEST(UserModelWrite, SavesAndPublicationsHoldTheModelFilesOwnershipLock) {
  testing::TempDir dir;
  lock_to_probe = dir / ".en_user.json.ownership.lock";
  model_storage::write_step_hook = probe_lock;
  UserModel model = attached(dir / "en_user.json");
  model.learn({"hello"}, 1);
  EXPECT_EQ(model.save().kind, Kind::kDurable);
  EXPECT_TRUE(lock_was_held);
  // Reset, or the result of the save above would satisfy the check on the publication below.
  lock_was_held = false;
  UserModel candidate = model;
  candidate.learn({"world"}, 1);
  EXPECT_EQ(model.publish_candidate(candidate, WriterPurpose::kAutomaticLearning).kind, Kind::kDurable);
  EXPECT_TRUE(lock_was_held);
  model_storage::write_step_hook = nullptr;
}

// Set in the forked child, just before it starts writing.
WriteStep crash_step;
void crash_at(WriteStep step) {
  // SIGKILL cannot be caught, so no destructor or cleanup gets to run, much as in a real crash.
  if (step == crash_step) ::raise(SIGKILL);
}

// A writer killed at any point of a staged write leaves either the old model
// or the new one in place, never a torn file.
TEST(UserModelWrite, KilledWriterNeverLeavesABrokenModel) {
  const WriteStep steps[] = {WriteStep::kCreated, WriteStep::kWritten, WriteStep::kFlushed,
                             WriteStep::kRenamed, WriteStep::kDurable};
  for (const WriteStep step : steps) {
    SCOPED_TRACE(static_cast<int>(step));
    testing::TempDir dir;
    const fs::path file = dir / "en_user.json";
    UserModel old_model = attached(file);
    old_model.learn({"old"}, 1);
    ASSERT_EQ(old_model.save().kind, Kind::kDurable);
    UserModel new_model = old_model;
    // With 2000 more words the new file is far longer than the old one, so a mixture of the two
    // could not pass for either.
    for (int i = 0; i < 2000; ++i) new_model.learn({"new" + std::to_string(i)}, 1);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      crash_step = step;
      // Set after the fork, so the hook exists in the child's memory alone and the parent's later
      // save runs undisturbed.
      model_storage::write_step_hook = crash_at;
      UserModel handle = old_model;
      handle.publish_candidate(new_model, WriterPurpose::kAutomaticLearning);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that never reaches the step exits with 0 instead, which fails here rather than
    // passing as a crash that was survived.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    const UserModel reopened = attached(file);
    // The rename is the turning point: killed at kCreated, kWritten or kFlushed, the old model is
    // still in place; at kRenamed or kDurable the new one is.
    const bool renamed = step == WriteStep::kRenamed || step == WriteStep::kDurable;
    EXPECT_TRUE(reopened.same_published_values(renamed ? new_model : old_model));
    // What the killed writer left behind goes with the next save.
    ASSERT_EQ(reopened.save().kind, Kind::kDurable);
    // The kernel dropped the dead child's lock with the process, so the save could take it. The
    // lock file itself stays.
    EXPECT_EQ(listing(dir.path()), kSavedNames);
  }
}

}  // namespace
}  // namespace ime::user_model
