/*
 * Runs accepted choices through a commit and checks what comes out: the summary, the live engine's
 * ranking, its signed weights and the model file. A test traces a page, accepts a row under a
 * sequence number, then lets the fixture prepare, publish and finish the commit. The order
 * matters, because the evidence carries the engine stamp taken when the row was accepted, and
 * preparing compares it with the owner's stamp and sequence. Later tests stop at the preparation
 * and check its refusals, its other outcomes and the error texts.
 */
#include "owner/choice_commit/commit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "owner/choice_commit/commit_fixture.h"

namespace ime::choice_commit {
namespace {

using choice_event::AcceptedChoice;
using choice_event::TerminalTarget;
using testing::CommitFixture;
using Kind = CommitError::Kind;

// Protected inheritance lets test bodies call the fixture's helpers unqualified. Gtest builds a
// new object per test, so folder, engine and model start fresh and the first commit yields
// revision 1.
class AcceptedChoiceCommit : public ::testing::Test, protected CommitFixture {};

TEST_F(AcceptedChoiceCommit, TheSecondRowAcceptedComesFirstNextTime) {
  ASSERT_EQ(first_row("shijian"), "时间");
  const AcceptedChoice accepted = accept_row("shijian", "事件", 1);
  const CommitSummary summary = commit(accepted);
  EXPECT_EQ(summary.debug_text(),
            "CommitSummary { sequence: 1, model_revision: 1, effect: Corrected, reading: Static, "
            "statistics_tokens: 1 }");
  EXPECT_EQ(first_row("shijian"), "事件");
  EXPECT_EQ(live().zh_choice_model().model_revision, 1u);
  // The model remembers the owner identity together with the sequence, here 1. The replay below
  // presents that same pair again.
  EXPECT_EQ(live().zh_choice_model().last_commit, (choice_model::LastCommit{stamp().identity, 1}));

  // The model file holds the commit: an engine opened on it prefers the word.
  engine::Engine reopened = folder().open();
  // Opening the folder does not install the owner's user model, so the snapshot read from the
  // model file is set by hand; otherwise the ranking would say nothing about the file.
  reopened.set_user(owner().begin(writer_ownership::WriterPurpose::kRead).snapshot());
  auto page = reopened.zh_analyze_realtime_controlled(testing::choice_query("shijian"), nullptr);
  ASSERT_TRUE(page.ok() && !page->candidates.empty());
  EXPECT_EQ(page->candidates.front().w, "事件");

  // The same accepted command again is already in the model and writes
  // nothing.
  const std::string bytes = *owner().model_bytes();
  // Sequence 1 equals the last committed one, so preparing succeeds with `AlreadyCommitted` and
  // the existing revision instead of an error. A lower sequence is refused as stale, as a later
  // test shows.
  auto replayed = prepare(accepted);
  ASSERT_TRUE(replayed.ok()) << replayed.error().debug_text();
  ASSERT_TRUE(std::holds_alternative<AlreadyCommitted>(*replayed));
  EXPECT_EQ(std::get<AlreadyCommitted>(*replayed).revision, 1u);
  EXPECT_EQ(*owner().model_bytes(), bytes);
  EXPECT_EQ(owner().names(), owner().settled_names());
}

TEST_F(AcceptedChoiceCommit, AWordChosenAfterAContextWordComesFirstWithItAndWithoutIt) {
  ASSERT_EQ(first_row("shijian", {"我"}), "时间");
  ASSERT_EQ(first_row("shijian"), "时间");
  // The context word goes into the query that is traced, so the evidence is learned after 我. The
  // two checks below then ask with and without that context.
  const CommitSummary summary = commit(accept_row("shijian", "实践", 1, {"我"}));
  EXPECT_EQ(summary.effect, ChoiceEffect::kCorrected);
  EXPECT_EQ(first_row("shijian", {"我"}), "实践");
  EXPECT_EQ(first_row("shijian"), "实践") << "a field with nothing before the keys";
}

TEST_F(AcceptedChoiceCommit, TakingTheFirstProposalCorrectsNothing) {
  const auto before = live().zh_choice_state();
  const CommitSummary summary = commit(accept_row("shijian", "时间", 1));
  EXPECT_EQ(summary.effect, ChoiceEffect::kPublishedDefault);
  EXPECT_EQ(summary.reading, zh_choice::RegistrationOutcome::kStatic);
  // Weights and revision part ways here: the choice agreed with the ranking, so no weight moves,
  // yet the commit is still recorded and the revision rises from 0 to 1.
  EXPECT_EQ(live().zh_choice_state(), before);
  EXPECT_EQ(live().zh_choice_model().model_revision, 1u);
  EXPECT_EQ(first_row("shijian"), "时间");
}

TEST_F(AcceptedChoiceCommit, CommittedWordsWithoutANativeTargetLearnStatisticsOnly) {
  // A selected word, then the page's raw row for the rest of the keys: no
  // native target, but two committed words.
  Traced made = traced("zhongguoren");
  auto chosen = made.publication.action(row_of(made.publication, "中国"));
  // Selecting uses up the prefix "zhongguo" of the keys, which leaves "ren" for the next page.
  ASSERT_TRUE(made.trace.select(*chosen, "zhongguoren", "zhongguo").ok());
  auto tail = publish(testing::choice_query("ren", {"中国"}));
  // The fixture's `publish` only builds the page. The trace has to be given it as well before a
  // row of it can end the composition.
  ASSERT_TRUE(made.trace.publish(tail).ok());
  // Starts one past the last row as "not found", so the assertion after the loop stops the test
  // before `rows[raw]` could read out of range.
  std::size_t raw = tail.publication().rows.size();
  for (std::size_t i = 0; i < tail.publication().rows.size(); ++i)
    if (std::holds_alternative<choice_event::PublishedRow::Raw>(tail.publication().rows[i].value)) raw = i;
  ASSERT_LT(raw, tail.publication().rows.size()) << "the page has a raw row";
  const std::string raw_text = tail.publication().rows[raw].text();
  // The literal is the whole composition, selected word plus raw tail, not just the last row's
  // text.
  const AcceptedChoice accepted =
      accept(made.trace, {TerminalTarget::Action{*tail.action(raw)}}, "中国" + raw_text, 1);
  ASSERT_FALSE(accepted.evidence->native);
  ASSERT_EQ(accepted.evidence->tokens, (std::vector<std::string>{"中国", raw_text}));
  const auto before = live().zh_choice_state();
  const CommitSummary summary = commit(accepted);
  EXPECT_EQ(summary.effect, ChoiceEffect::kStatisticsOnly);
  EXPECT_EQ(summary.reading, std::nullopt);
  // Two tokens, 中国 and the raw text, are counted although no native target exists; the weights
  // compared next stay as they were.
  EXPECT_EQ(summary.statistics_tokens, 2u);
  EXPECT_EQ(live().zh_choice_state(), before);
  EXPECT_TRUE(live().user()->model().uni.contains("中国"));
}

TEST_F(AcceptedChoiceCommit, JoinsWordsSelectedSegmentBySegment) {
  Traced made = traced("zhongguoren");
  auto chosen = made.publication.action(row_of(made.publication, "中国"));
  ASSERT_TRUE(made.trace.select(*chosen, "zhongguoren", "zhongguo").ok());
  auto tail = publish(testing::choice_query("ren", {"中国"}));
  ASSERT_TRUE(made.trace.publish(tail).ok());
  const AcceptedChoice accepted =
      accept(made.trace, {TerminalTarget::Action{*tail.action(row_of(tail, "人"))}}, "中国人", 1);
  ASSERT_TRUE(accepted.evidence->native);
  // The two selections reach the evidence as one joined word, 中国 + 人, and are committed once, so
  // the revision below is 1 and not 2.
  EXPECT_EQ(accepted.evidence->native->arc_text, "中国人");
  const CommitSummary summary = commit(accepted);
  EXPECT_EQ(summary.sequence, 1u);
  EXPECT_NE(summary.effect, ChoiceEffect::kPublishedDefault);
  EXPECT_EQ(live().zh_choice_model().model_revision, 1u);
}

TEST_F(AcceptedChoiceCommit, ANewWordBuiltFromSegmentsIsLearnedAndOfferedAgain) {
  // 是 for "shi", then 件 for "jian": the lexicon has no word 是件.
  Traced made = traced("shijian");
  auto chosen = made.publication.action(row_of(made.publication, "是"));
  ASSERT_TRUE(made.trace.select(*chosen, "shijian", "shi").ok());
  auto tail = publish(testing::choice_query("jian", {"是"}));
  ASSERT_TRUE(made.trace.publish(tail).ok());
  const AcceptedChoice accepted =
      accept(made.trace, {TerminalTarget::Action{*tail.action(row_of(tail, "件"))}}, "是件", 1);
  ASSERT_TRUE(accepted.evidence->native);
  ASSERT_EQ(accepted.evidence->native->arc_text, "是件");
  const CommitSummary summary = commit(accepted);
  // The joined word is not in the lexicon, so its reading is registered as added, where lexicon
  // words such as 时间 report `kStatic`.
  EXPECT_EQ(summary.reading, zh_choice::RegistrationOutcome::kAdded);
  EXPECT_NE(summary.effect, ChoiceEffect::kPublishedDefault);
  EXPECT_EQ(live().zh_choice_model().model_revision, 1u);

  // Looks through the whole page, since being offered does not require first place. A failed
  // analysis counts as not offered.
  const auto offers = [](const engine::Engine& engine) {
    auto page = engine.zh_analyze_realtime_controlled(testing::choice_query("shijian"), nullptr);
    if (!page.ok()) return false;
    for (const auto& row : page->candidates)
      if (row.w == "是件") return true;
    return false;
  };
  EXPECT_TRUE(offers(live()));
  engine::Engine reopened = folder().open();
  reopened.set_user(owner().begin(writer_ownership::WriterPurpose::kRead).snapshot());
  EXPECT_TRUE(offers(reopened)) << "after the model is read again";

  // It now comes first, and taking it from the page is learned as any row.
  ASSERT_EQ(first_row("shijian"), "是件");
  // Sequence 2 has to follow the committed 1. The word already leads the page, so taking it
  // corrects nothing, but the revision still goes up.
  const CommitSummary again = commit(accept_row("shijian", "是件", 2));
  EXPECT_EQ(again.effect, ChoiceEffect::kPublishedDefault);
  EXPECT_EQ(live().zh_choice_model().model_revision, 2u);
}

TEST_F(AcceptedChoiceCommit, RefusesEvidenceOfAnotherOwnerSequenceOrModel) {
  const AcceptedChoice accepted = accept_row("shijian", "事件", 3);
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(OwnerSide& side);
    Kind kind;
  };
  // Every entry spoils one field of an otherwise matching owner side, so the expected kind can be
  // traced to that field. Flipping a bit with `^= 1` changes the switches whatever their value
  // was.
  const Case cases[] = {
      {"no identity", [](OwnerSide& side) { side.stamp.identity.clear(); }, Kind::kWrongAuthority},
      {"another writer", [](OwnerSide& side) { side.writer = "someone else"; }, Kind::kWrongAuthority},
      {"another owner", [](OwnerSide& side) { side.stamp.identity += "x"; }, Kind::kWrongAuthority},
      {"another generation", [](OwnerSide& side) { ++side.stamp.generation; }, Kind::kWrongAuthority},
      {"other recall switches", [](OwnerSide& side) { side.stamp.recall_flags ^= 1; }, Kind::kWrongAuthority},
      {"another ticket", [](OwnerSide& side) { ++side.ticket_sequence; }, Kind::kWrongSequence},
      {"a newer stamp", [](OwnerSide& side) { ++side.stamp.choice_revision; }, Kind::kFutureModel},
  };
  // Nothing has been committed yet, so the model file may be absent; the fallback lets "absent
  // before and after" compare equal.
  const std::string bytes = owner().model_bytes().value_or("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // `prepare` takes the writer by move, so each case needs its own. The ticket 3 matches the
    // accepted sequence until a case changes it.
    model_publication::EngineModelWriter made = writer();
    OwnerSide owner_side = side(made, 3);
    c.change(owner_side);
    choice_projection::Budget budget({60, 0}, 1000);
    auto outcome = choice_commit::prepare(std::move(made), accepted, owner_side, budget, 0.5);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().kind, c.kind) << outcome.error().debug_text();
    EXPECT_EQ(owner().model_bytes().value_or(""), bytes);
  }
  // NaN is listed besides the out-of-range values because it compares false with both bounds, so a
  // test for "below 0 or above 1" would let it pass.
  for (const double decay : {std::nan(""), -0.25, 1.5, std::numeric_limits<double>::infinity()}) {
    auto outcome = prepare(accepted, decay);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().debug_text(), "InvalidDecay");
  }
}

TEST_F(AcceptedChoiceCommit, AcceptsTheEndsOfTheDecayRange) {
  for (const double decay : {0.0, 1.0}) {
    auto outcome = prepare(accept_row("shijian", "时间", 1), decay);
    ASSERT_TRUE(outcome.ok()) << outcome.error().debug_text();
    ASSERT_TRUE(std::holds_alternative<PreparedAcceptedChoice>(*outcome));
    EXPECT_TRUE(std::get<PreparedAcceptedChoice>(*outcome).changes_query_view());
    // Aborting publishes nothing, so the second pass can use sequence 1 again without meeting a
    // replay.
    std::get<PreparedAcceptedChoice>(std::move(*outcome)).abort();
  }
}

TEST_F(AcceptedChoiceCommit, AnOlderCommandOfTheSameOwnerIsStale) {
  // Accepted before the newer command is committed, so its sequence 1 is behind the model's last
  // commit, 2, by the time it is prepared.
  const AcceptedChoice older = accept_row("shi", "时", 1);
  commit(accept_row("shijian", "事件", 2));
  auto outcome = prepare(older);
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().debug_text(), "StaleSequence");
}

TEST_F(AcceptedChoiceCommit, LearnsNothingInIncognito) {
  const AcceptedChoice accepted = accept_row("shijian", "事件", 1);
  // Switched on after the choice was accepted: valid evidence is at hand, and preparing still
  // declines to learn from it.
  live().user_mut()->set_incognito(true);
  auto made = model_publication::EngineModelWriter::volatile_writer(live(), "volatile writer");
  ASSERT_TRUE(made.ok());
  choice_projection::Budget budget({60, 0}, 1000);
  // The name must equal the one given to the volatile writer, or the owner side would not match.
  // The outcome is a success holding `NotLearned`, not an error.
  const OwnerSide owner_side{stamp(), "volatile writer", 1};
  auto outcome = choice_commit::prepare(std::move(made).value(), accepted, owner_side, budget, 0.5);
  ASSERT_TRUE(outcome.ok()) << outcome.error().debug_text();
  EXPECT_TRUE(std::holds_alternative<NotLearned>(*outcome));
}

TEST(CommitError, PrintsTheOwnersDebugText) {
  EXPECT_EQ(CommitError::of(CommitError::Kind::kFutureModel).debug_text(), "FutureModel");
  EXPECT_EQ(CommitError::invalid_evidence("a \"b\"").debug_text(), "InvalidEvidence(\"a \\\"b\\\"\")");
  CommitError correction = CommitError::of(CommitError::Kind::kCorrection);
  // `of` sets only the kind; the detail is filled in separately and printed nested. Its reason
  // appears in quotes, whereas the storage message below is printed bare.
  correction.correction = choice_learning::CorrectionError::Failed{"positive path semantics changed"};
  EXPECT_EQ(correction.debug_text(), "Correction(Failed(\"positive path semantics changed\"))");
  CommitError storage = CommitError::of(CommitError::Kind::kStorage);
  storage.storage = model_storage::invalid_data("model changed outside its held writer lease");
  EXPECT_EQ(storage.debug_text(), "Storage(InvalidData: model changed outside its held writer lease)");
}

}  // namespace
}  // namespace ime::choice_commit
