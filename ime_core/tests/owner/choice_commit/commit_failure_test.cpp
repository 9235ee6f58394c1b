// An accepted-choice commit that fails or dies at each of its steps: a write
// of the staged model or of the ownership record, the publication into the
// live engine, the ownership check of the model file. Until the model file is
// replaced, every failure leaves the signed weights and the files as they
// were; after that, the new model stands and the failure is reported. A
// writer killed anywhere leaves a model file the next writer reads whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "data/model_storage/write_fault.h"
#include "owner/choice_commit/commit_fixture.h"

namespace ime::choice_commit {
namespace {

using choice_event::AcceptedChoice;
using model_storage::WriteStep;
using testing::CommitFixture;
using user_model::UserModel;
using writer_ownership::WriterPurpose;

int fail_at = 0;
int steps_seen = 0;

// Fails the `fail_at`-th step of any write with an I/O error.
int fail_one_step(WriteStep) { return ++steps_seen == fail_at ? EIO : 0; }

// The state before the failing commit: one commit made, its files settled.
struct Before {
  std::string bytes;
  signed_choice::SignedChoiceState state;
  UserModel model;
};

Before settle(CommitFixture& fixture) {
  fixture.commit(fixture.accept_row("shi", "时", 1));
  return {*fixture.owner().model_bytes(), fixture.live().zh_choice_state(),
          fixture.owner().begin(WriterPurpose::kRead).snapshot()};
}

// Whatever happened, the next writer reads the model file whole; `old`
// tells which values it must find.
void expect_next_writer_reads(const CommitFixture& fixture, const Before& before, bool old) {
  auto next = writer_ownership::WriterTransaction::begin(
      fixture.owner().installation(), fixture.owner().model(), WriterPurpose::kAutomaticLearning);
  ASSERT_TRUE(next.ok()) << next.error().message();
  EXPECT_EQ(next->snapshot().same_published_values(before.model), old);
  EXPECT_EQ(next->snapshot().model().choice.model_revision, old ? 1u : 2u);
}

class CommitFailures : public ::testing::Test {
 protected:
  void TearDown() override {
    model_storage::write_fault_hook = nullptr;
    model_storage::write_step_hook = nullptr;
  }
};

TEST_F(CommitFailures, AFailedWriteAtAnyStepKeepsTheOldModelUntilTheFileIsReplaced) {
  int failed_before_replacing = 0;
  int reported_after_replacing = 0;
  for (int at = 1;; ++at) {
    SCOPED_TRACE("failing step " + std::to_string(at));
    CommitFixture fixture;
    const Before before = settle(fixture);
    const AcceptedChoice accepted = fixture.accept_row("shijian", "事件", 2);
    // The owner hands the commit a writer that holds the lease already.
    model_publication::EngineModelWriter writer = fixture.writer();
    const OwnerSide side = fixture.side(writer, 2);
    choice_projection::Budget budget({60, 0}, 1'000'000);
    fail_at = at;
    steps_seen = 0;
    model_storage::write_fault_hook = fail_one_step;

    bool failed = false;
    auto prepared = prepare(std::move(writer), accepted, side, budget, 0.5);
    if (!prepared.ok()) {
      EXPECT_EQ(prepared.error().kind, CommitError::Kind::kStorage) << prepared.error().debug_text();
      failed = true;
    } else {
      auto published = std::get<PreparedAcceptedChoice>(std::move(*prepared)).publish(fixture.live());
      if (auto* rejected = std::get_if<RejectedAcceptedChoice>(&published)) {
        EXPECT_EQ(rejected->error().kind, model_publication::PublicationError::Kind::kStorage);
        std::move(*rejected).abort();
        failed = true;
      } else {
        const auto outcome = std::get<CommittedAcceptedChoice>(std::move(published)).finish_durability();
        const bool reported = outcome.durability.kind != writer_ownership::Durability::Kind::kDurable ||
                              !outcome.ownership || outcome.ownership->error;
        EXPECT_EQ(reported, steps_seen >= at) << "a failed step is reported";
        if (reported) ++reported_after_replacing;
      }
    }
    model_storage::write_fault_hook = nullptr;

    const bool replaced = *fixture.owner().model_bytes() != before.bytes;
    EXPECT_EQ(failed, !replaced) << "a commit fails exactly when it has not replaced the model";
    if (failed) {
      ++failed_before_replacing;
      EXPECT_EQ(fixture.live().zh_choice_state(), before.state);
      EXPECT_EQ(*fixture.owner().model_bytes(), before.bytes);
      expect_next_writer_reads(fixture, before, true);
      EXPECT_EQ(fixture.first_row("shijian"), "时间");
    } else {
      EXPECT_NE(fixture.live().zh_choice_state(), before.state);
      expect_next_writer_reads(fixture, before, false);
      EXPECT_EQ(fixture.first_row("shijian"), "事件");
    }
    if (steps_seen < at) break;  // this run met no failure: every step was tried
    ASSERT_LT(at, 40) << "the commit never finished";
  }
  // The staged model and the pending record come before the replacement;
  // its flush and the clean record after it.
  EXPECT_GE(failed_before_replacing, 8);
  EXPECT_GE(reported_after_replacing, 2);
}

TEST_F(CommitFailures, APublicationIntoAMovedEngineChangesNothing) {
  CommitFixture fixture;
  const Before before = settle(fixture);
  auto prepared = fixture.prepare(fixture.accept_row("shijian", "事件", 2));
  ASSERT_TRUE(prepared.ok()) << prepared.error().debug_text();
  fixture.live().set_cache_gamma(0.25);  // the live engine moved on meanwhile
  auto published = std::get<PreparedAcceptedChoice>(std::move(*prepared)).publish(fixture.live());
  auto* rejected = std::get_if<RejectedAcceptedChoice>(&published);
  ASSERT_NE(rejected, nullptr);
  EXPECT_EQ(rejected->debug_text(),
            "RejectedAcceptedChoice { publication: RejectedEnginePublication { error: StaleView }, summary: "
            "CommitSummary { sequence: 2, model_revision: 2, effect: Corrected, reading: Static, "
            "statistics_tokens: 1 } }");
  const auto aborted = std::move(*rejected).abort();
  EXPECT_TRUE(aborted.owned);
  EXPECT_TRUE(aborted.abort.ok());
  EXPECT_EQ(fixture.live().zh_choice_state(), before.state);
  EXPECT_EQ(*fixture.owner().model_bytes(), before.bytes);
  EXPECT_EQ(fixture.owner().names(), fixture.owner().settled_names());
  EXPECT_TRUE(testing::lock_is_free(fixture.owner().lock_path()));
  expect_next_writer_reads(fixture, before, true);
}

TEST_F(CommitFailures, AModelFileChangedOutsideTheLeaseIsNeverOverwritten) {
  CommitFixture fixture;
  const Before before = settle(fixture);
  const AcceptedChoice accepted = fixture.accept_row("shijian", "事件", 2);
  model_publication::EngineModelWriter writer = fixture.writer();
  const OwnerSide side = fixture.side(writer, 2);
  // Another program rewrites the model file while the writer holds it.
  const std::string outside = before.bytes + "\n";
  std::ofstream(fixture.owner().model_path(), std::ios::binary | std::ios::trunc) << outside;
  choice_projection::Budget budget({60, 0}, 1'000'000);
  auto prepared = prepare(std::move(writer), accepted, side, budget, 0.5);
  ASSERT_FALSE(prepared.ok());
  EXPECT_EQ(prepared.error().debug_text(),
            "Storage(InvalidData: model changed outside its held writer lease)");
  EXPECT_EQ(fixture.live().zh_choice_state(), before.state);
  EXPECT_EQ(*fixture.owner().model_bytes(), outside);
  EXPECT_TRUE(testing::lock_is_free(fixture.owner().lock_path()));
}

TEST_F(CommitFailures, AModelFileChangedBeforeTheCleanRecordIsReported) {
  CommitFixture fixture;
  settle(fixture);
  auto prepared = fixture.prepare(fixture.accept_row("shijian", "事件", 2));
  ASSERT_TRUE(prepared.ok()) << prepared.error().debug_text();
  auto published = std::get<PreparedAcceptedChoice>(std::move(*prepared)).publish(fixture.live());
  auto* committed = std::get_if<CommittedAcceptedChoice>(&published);
  ASSERT_NE(committed, nullptr);
  const std::string outside = *fixture.owner().model_bytes() + "\n";
  std::ofstream(fixture.owner().model_path(), std::ios::binary | std::ios::trunc) << outside;
  const auto outcome = std::move(*committed).finish_durability();
  ASSERT_TRUE(outcome.ownership);
  ASSERT_TRUE(outcome.ownership->error);
  EXPECT_EQ(outcome.ownership->error->debug_text(),
            "InvalidData: model changed outside its held writer lease");
  EXPECT_FALSE(outcome.stamp);
  EXPECT_EQ(*fixture.owner().model_bytes(), outside);
}

int kill_at = 0;
int kill_steps = 0;
int step_pipe = -1;

// Tells the parent about each step before perhaps dying right there.
void report_and_die(WriteStep step) {
  const char byte = static_cast<char>(step);
  [[maybe_unused]] const auto written = ::write(step_pipe, &byte, 1);
  if (++kill_steps == kill_at) ::raise(SIGKILL);
}

TEST_F(CommitFailures, AWriterKilledAtAnyStepLeavesAWholeModel) {
  int old_seen = 0;
  int new_seen = 0;
  for (int at = 1;; ++at) {
    SCOPED_TRACE("killed at step " + std::to_string(at));
    CommitFixture fixture;
    const Before before = settle(fixture);
    const AcceptedChoice accepted = fixture.accept_row("shijian", "事件", 2);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(fds[0]);
      step_pipe = fds[1];
      kill_at = at;
      model_storage::write_step_hook = report_and_die;
      testing::run_as_child([&] { fixture.commit(accepted); });
    }
    ::close(fds[1]);
    std::vector<WriteStep> steps;
    char byte;
    while (::read(fds[0], &byte, 1) == 1) steps.push_back(static_cast<WriteStep>(byte));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!killed) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // The model is new once the child got past the model file's rename, the
    // second of the commit (the pending record's comes first).
    const bool replaced = std::count(steps.begin(), steps.end(), WriteStep::kRenamed) >= 2;
    EXPECT_EQ(replaced, *fixture.owner().model_bytes() != before.bytes);
    (replaced ? new_seen : old_seen)++;
    expect_next_writer_reads(fixture, before, !replaced);
    engine::Engine reopened = fixture.folder().open();
    reopened.set_user(fixture.owner().begin(WriterPurpose::kRead).snapshot());
    auto page = reopened.zh_analyze_realtime_controlled(testing::choice_query("shijian"), nullptr);
    ASSERT_TRUE(page.ok() && !page->candidates.empty());
    EXPECT_EQ(page->candidates.front().w, replaced ? "事件" : "时间");
    if (!killed) break;
    ASSERT_LT(at, 40) << "the writer never finished";
  }
  EXPECT_GT(old_seen, 0);
  EXPECT_GT(new_seen, 1);
}

}  // namespace
}  // namespace ime::choice_commit
