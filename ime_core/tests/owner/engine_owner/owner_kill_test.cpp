// An owner's writer cycle killed with SIGKILL at every step where a staged
// write reaches the disk: the next owner on the file reads it whole, the old
// model or the new one, and settles its ownership as the record demands; an
// owner open on the file meanwhile goes on learning.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/model_storage/model_storage.h"
#include "owner/engine_owner/owner_fixture.h"

namespace ime::engine_owner {
namespace {

using model_storage::WriteStep;
using testing::OwnerScenario;

int kill_at = 0;
int steps_taken = 0;
int step_pipe = -1;

void report_and_die(WriteStep step) {
  const char byte = static_cast<char>(step);
  [[maybe_unused]] const auto written = ::write(step_pipe, &byte, 1);
  if (++steps_taken == kill_at) ::raise(SIGKILL);
}

// What a writer cycle killed at its `at`-th write step left: the steps it
// reached and whether it died (false: it ran to its end first).
struct KilledCycle {
  std::vector<WriteStep> steps;
  bool killed = false;

  // Renames in order: the pending record, the model file, the clean record.
  long renames() const { return std::count(steps.begin(), steps.end(), WriteStep::kRenamed); }
};

// A writer of its own in another process learns `word` on the scenario's
// model and is killed at step `at` of the cycle that writes it.
KilledCycle kill_writer_at(OwnerScenario& scenario, int at, const std::string& word) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    step_pipe = fds[1];
    kill_at = at;
    testing::run_as_child([&] {
      EngineOwner owner = scenario.persistent();
      auto choice = owner.token_choice({word}, {});
      ASSERT_TRUE(owner.accept_tokens(*choice, true).ok());
      model_storage::write_step_hook = report_and_die;
      const FinishedOwnerWork finished = testing::cycle(owner);
      EXPECT_EQ(testing::error_text(finished), "ok");
    });
  }
  ::close(fds[1]);
  KilledCycle cycle;
  char byte;
  while (::read(fds[0], &byte, 1) == 1) cycle.steps.push_back(static_cast<WriteStep>(byte));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  cycle.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (!cycle.killed) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  return cycle;
}

TEST(OwnerKilled, AWriterCycleKilledAnywhereLeavesAWholeModel) {
  int old_seen = 0;
  int new_seen = 0;
  for (int at = 1;; ++at) {
    SCOPED_TRACE("killed at step " + std::to_string(at));
    OwnerScenario scenario;
    std::string old_authority;
    {
      EngineOwner first = scenario.persistent();
      auto choice = first.token_choice({"时间"}, {});
      ASSERT_TRUE(first.accept_tokens(*choice, true).ok());
      testing::cycle(first);
      old_authority = first.authority();
    }
    const std::string old_bytes = *scenario.files().model_bytes();

    const KilledCycle killed = kill_writer_at(scenario, at, "事件");
    const bool replaced = killed.renames() >= 2;
    EXPECT_EQ(*scenario.files().model_bytes() != old_bytes, replaced);
    (replaced ? new_seen : old_seen)++;
    EngineOwner next = scenario.persistent();
    const std::uint64_t revision = next.engine().value()->zh_choice_model().model_revision;
    EXPECT_EQ(revision, replaced ? 2u : 1u);
    // The writer goes on, before its write or after it, whether the write
    // happened or was only announced.
    EXPECT_EQ(next.authority(), old_authority);
    const auto record = scenario.files().record();
    ASSERT_TRUE(record);
    EXPECT_TRUE(std::holds_alternative<writer_ownership::Binding::Clean>(record->phase));

    // The restarted owner learns what it is given first, typed or chosen.
    auto typed = next.token_choice({"实践"}, {});
    ASSERT_TRUE(next.accept_tokens(*typed, true).ok());
    EXPECT_EQ(testing::error_text(testing::cycle(next)), "ok");
    ASSERT_TRUE(testing::accept_row(next, "shijian", "实践").ok());
    EXPECT_EQ(testing::error_text(testing::cycle(next)), "ok");
    EXPECT_EQ(next.engine().value()->zh_choice_model().model_revision, revision + 2);
    if (!killed.killed) break;
    ASSERT_LT(at, 40) << "the writer never finished";
  }
  EXPECT_GT(old_seen, 1);
  EXPECT_GT(new_seen, 1);
}

TEST(OwnerKilled, AnOwnerOpenWhileAnotherWriterIsKilledLearnsItsNextWord) {
  for (int at = 1;; ++at) {
    SCOPED_TRACE("killed at step " + std::to_string(at));
    OwnerScenario scenario;
    EngineOwner open = scenario.persistent();
    auto first = open.token_choice({"时间"}, {});
    ASSERT_TRUE(open.accept_tokens(*first, true).ok());
    ASSERT_EQ(testing::error_text(testing::cycle(open)), "ok");

    const KilledCycle killed = kill_writer_at(scenario, at, "事件");
    // Whatever the killed writer left, the open owner's next word is learned,
    // typed or chosen, on the model the file holds.
    auto typed = open.token_choice({"实践"}, {});
    ASSERT_TRUE(open.accept_tokens(*typed, true).ok());
    EXPECT_EQ(testing::error_text(testing::cycle(open)), "ok") << killed.renames() << " renames";
    ASSERT_TRUE(testing::accept_row(open, "shijian", "实践").ok());
    EXPECT_EQ(testing::error_text(testing::cycle(open)), "ok") << killed.renames() << " renames";
    const std::uint64_t learned = killed.renames() >= 2 ? 4u : 3u;
    EXPECT_EQ(open.engine().value()->zh_choice_model().model_revision, learned);
    if (!killed.killed) break;
    ASSERT_LT(at, 40) << "the writer never finished";
  }
}

}  // namespace
}  // namespace ime::engine_owner
