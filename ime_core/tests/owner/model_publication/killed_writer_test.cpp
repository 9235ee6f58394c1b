// A writer killed with SIGKILL at every point where a staged write reaches
// the disk, during a publication and during a reset transaction. Whatever
// the point, the model file holds exactly the old or the new model, and the
// next writer settles the ownership record as the record's states demand.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/engine_fixture.h"
#include "owner/model_publication/engine_model_writer.h"
#include "owner/owner_fixture.h"

namespace ime::model_publication {
namespace {

using engine::Engine;
using model_storage::WriteStep;
using testing::learn_through;
using testing::OwnerFolder;
using user_model::UserModel;
using writer_ownership::Binding;
using writer_ownership::Checkpoint;
using writer_ownership::WriterTransaction;

int step_pipe = -1;
int kill_at = 0;
int steps_taken = 0;

// Tells the parent about each step before perhaps dying right there.
void report_step(WriteStep step) {
  const char byte = static_cast<char>(step);
  [[maybe_unused]] const auto written = ::write(step_pipe, &byte, 1);
  if (++steps_taken == kill_at) ::raise(SIGKILL);
}

struct Run {
  std::vector<WriteStep> steps;  // every step reached, the fatal one included
  bool killed = false;
};

Run run_killed_at(int at, const std::function<void()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    step_pipe = fds[1];
    kill_at = at;
    model_storage::write_step_hook = report_step;
    testing::run_as_child(work);
  }
  ::close(fds[1]);
  Run run;
  char byte;
  while (::read(fds[0], &byte, 1) == 1) run.steps.push_back(static_cast<WriteStep>(byte));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (!run.killed) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  return run;
}

// One killed write. `work` runs in the child; `expected_new` holds the
// values the write publishes; `keeps_writer` says whether the new state
// belongs to the lease's writer.
struct Scenario {
  std::function<void(const OwnerFolder&)> work;
  std::function<UserModel(const UserModel& old_model)> expected_new;
  bool keeps_writer;
};

// Kills the writer at step 1, 2, ... until it runs to its end, and checks
// the state every kill left. Gives the number of renames seen per kill.
std::vector<int> kill_everywhere(const Scenario& scenario) {
  std::vector<int> renames_seen;
  for (int at = 1;; ++at) {
    SCOPED_TRACE("killed at step " + std::to_string(at));
    OwnerFolder folder;
    const Checkpoint old_state = learn_through(folder, {"old", "words"}, true);
    const std::string old_bytes = *folder.model_bytes();
    const UserModel old_model = folder.model();

    const Run run = run_killed_at(at, [&] { scenario.work(folder); });
    // Renames in order: the pending record, the model file, the clean record.
    const int renames = static_cast<int>(std::count(run.steps.begin(), run.steps.end(), WriteStep::kRenamed));
    renames_seen.push_back(renames);
    const std::optional<Binding> left = folder.record();
    const std::optional<std::string> bytes = folder.model_bytes();
    EXPECT_TRUE(left);
    EXPECT_TRUE(bytes);

    // The next begin settles the record and clears what the killed writer
    // staged, of the model and of the record alike.
    const WriterTransaction next = folder.begin(WriterPurpose::kAutomaticLearning);
    const Checkpoint& settled = next.checkpoint();
    EXPECT_EQ(settled.image, writer_ownership::image_of(bytes));
    EXPECT_EQ(folder.record(), (Binding{Binding::Clean{settled}, folder.installation().id, left->scope}));
    EXPECT_EQ(folder.names(), folder.settled_names());

    if (renames < 2) {
      EXPECT_EQ(*bytes, old_bytes);
      // Announced but never written, the write is undone: the old writer
      // goes on from the old model.
      EXPECT_EQ(settled, old_state);
      if (renames == 1) {
        EXPECT_EQ(std::get<Binding::Pending>(left->phase).before, old_state);
      }
    } else {
      EXPECT_TRUE(next.snapshot().same_published_values(scenario.expected_new(old_model)));
      const Checkpoint& written = renames == 2 ? std::get<Binding::Pending>(left->phase).after
                                               : std::get<Binding::Clean>(left->phase).checkpoint;
      EXPECT_EQ(settled, written);
      EXPECT_EQ(settled.writer == old_state.writer, scenario.keeps_writer);
    }
    if (!run.killed) {
      EXPECT_EQ(renames, 3);
      break;
    }
    if (at > 40) {
      ADD_FAILURE() << "the writer never finished";
      break;
    }
  }
  return renames_seen;
}

TEST(KilledWriter, APublicationLeavesTheOldOrTheNewModel) {
  testing::LanguageFolder language;
  const Engine shell = language.shell("en", {{"hello", 5}});
  const std::vector<std::string> words = {"new", "words", "learned"};
  const Scenario scenario{
      [&](const OwnerFolder& folder) {
        Engine live = shell;
        live.set_user(folder.model());
        auto writer = EngineModelWriter::persistent(live, folder.begin(WriterPurpose::kAutomaticLearning));
        ASSERT_TRUE(writer.ok());
        writer->candidate().user_mut()->learn(words, 1);
        auto prepared = std::move(writer).value().prepare(WriterPurpose::kAutomaticLearning);
        ASSERT_TRUE(prepared.ok());
        auto published = std::move(prepared).value().publish(live);
        ASSERT_TRUE(std::holds_alternative<CommittedEnginePublication>(published));
        const PublicationOutcome outcome =
            std::get<CommittedEnginePublication>(std::move(published)).finish_durability();
        EXPECT_FALSE(outcome.ownership->error);
      },
      [&](const UserModel& old_model) { return testing::learned(old_model, words); }, true};
  const std::vector<int> renames = kill_everywhere(scenario);
  // 15 steps (the staged model, the pending record, the model's rename and
  // flush, the clean record), each killed once, then a run to the end.
  EXPECT_EQ(renames.size(), 16u);
  for (int count : {0, 1, 2, 3}) EXPECT_NE(std::find(renames.begin(), renames.end(), count), renames.end());
}

TEST(KilledWriter, AResetTransactionLeavesTheOldOrTheNewModel) {
  const Scenario scenario{
      [](const OwnerFolder& folder) {
        WriterTransaction transaction = folder.begin(WriterPurpose::kReset);
        const UserModel candidate = transaction.snapshot().reset_candidate().value();
        auto prepared =
            std::move(transaction)
                .prepare(testing::staged(candidate, WriterPurpose::kReset), WriterPurpose::kReset);
        ASSERT_TRUE(prepared.ok());
        UserModel slot = candidate;
        auto committed = std::move(prepared).value().commit_into(slot);
        ASSERT_TRUE(std::holds_alternative<writer_ownership::PublishedOwnedUserModel>(committed));
        const auto outcome =
            std::get<writer_ownership::PublishedOwnedUserModel>(std::move(committed)).finish_durability();
        EXPECT_TRUE(outcome.ownership.ok());
      },
      [](const UserModel& old_model) { return old_model.reset_candidate().value(); }, false};
  const std::vector<int> renames = kill_everywhere(scenario);
  EXPECT_EQ(renames.size(), 16u);
}

}  // namespace
}  // namespace ime::model_publication
