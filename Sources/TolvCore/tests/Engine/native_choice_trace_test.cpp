/*
 * Follows a choice trace through a real engine: a page is analysed, its candidates are published,
 * and a published action is then selected or turned into a prospective and accepted. Each test
 * reads the call log to see what reached the engine, in which order and with which rows.
 * Candidates get their actions only by being published, so publishing comes before any selection
 * or acceptance. Accepting a commit queues its learning, and a test that wants to see the effect
 * has to drain the owner first. The refusal tests check whether a failure came from the engine or
 * was raised before the engine was called.
 */
#include "TolvCore/Engine/native_choice_trace.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/tests/Engine/langdata_owner.h"
#include "TolvCore/tests/Engine/trace_call_log.h"
#include "TolvCore/tests/Packs/tar_fixture.h"

namespace tolv::core {
namespace {

using testing::LangdataOwner;
using Failure = NativeEngineOwner::Failure;
namespace CallLog = testing::TraceCallLog;

constexpr std::uint32_t kGestureChoose = 0;
constexpr std::uint32_t kTargetAction = 0;

// Makes a candidate without a native row; tests use it for rows that do not come from the page.
Candidate hostCandidate(std::string word, CandidateOrigin origin) {
  return Candidate(std::move(word), 0, -1, std::nullopt, std::nullopt, origin, std::nullopt, std::nullopt);
}

// UTF-16 code units of a text of the basic plane.
std::uint64_t utf16Units(const std::string& text) {
  std::uint64_t units = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so each character counts
  // once. "时间" has 6 bytes and gives 2. A character outside the basic plane would need two units
  // but is counted as one here.
  for (const char byte : text)
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++units;
  return units;
}

// The trace must be made for the same keys that are later passed to `publish`. Creating it also
// writes the first entry of the call log.
NativeChoiceTrace newTrace(const LangdataOwner& owner, const std::string& keys) {
  auto trace = NativeChoiceTrace::create(owner.get(), 7, 1, keys, 0, 0, false, {}, {});
  if (!trace) throw std::runtime_error("no trace: " + trace.error().detail);
  return std::move(trace).value();
}

// For tests in which publishing is only a step on the way; tests about publishing itself call
// `publish` directly and look at the failure.
std::vector<Candidate> published(NativeChoiceTrace& trace, const NativeChoicePage& page,
                                 const std::vector<Candidate>& candidates, const std::string& keys) {
  auto shown = trace.publish(page, candidates, {}, keys);
  if (!shown) throw std::runtime_error("not published");
  return std::move(shown).value();
}

// Waits until everything queued so far, the learning of commits included, has
// been carried out: tickets are handled strictly in order.
void drain(NativeEngineOwner& owner) {
  // A snapshot does not change the model, so it can serve as a marker at the end of the queue.
  auto ticket = owner.enqueue(false, false, testing::snapshotCommand());
  // A failed `ASSERT` in this helper returns from `drain` only; the calling test records the
  // failure and goes on.
  ASSERT_TRUE(ticket);
  ASSERT_TRUE(owner.wait(*ticket));
}

class NativeChoiceTraceTest : public ::testing::Test {
 protected:
  // Removed once the owner has closed.
  struct ScratchFolder {
    std::filesystem::path path;
    ~ScratchFolder() { std::filesystem::remove_all(path); }
  };

  // The log is shared by all tests in the process, so entries of an earlier test have to be
  // cleared for the exact comparisons to hold.
  void SetUp() override { CallLog::clear(); }

  // Declared before `owner_` because members are destroyed in reverse order: the owner closes
  // first, and the folder with its model file is removed after that.
  ScratchFolder folder_{testing::scratchFolder("native-trace")};
  LangdataOwner owner_{"zh", folder_.path};
};

TEST_F(NativeChoiceTraceTest, ACompositionReachesTheEngineInOrderAndItsCommitIsLearned) {
  NativeChoiceTrace trace = newTrace(owner_, "shijian");
  const NativeChoicePage page = testing::analyze(*owner_.get(), "shijian");
  const std::vector<Candidate> rows = testing::pageCandidates(page);
  ASSERT_GE(rows.size(), 2u);
  // The second row is chosen on purpose. Choosing the leading row would leave the order unchanged
  // and show nothing about learning.
  const std::string chosen = rows[1].word;

  const std::vector<Candidate> shown = published(trace, page, {rows[0], rows[1]}, "shijian");
  ASSERT_EQ(shown.size(), 2u);
  ASSERT_TRUE(shown[1].nativeChoiceAction);
  // The last argument is a range in UTF-16 units and covers the whole committed text: for a word
  // of two characters it is {0, 2}.
  auto prospective = trace.prospective(kGestureChoose, kTargetAction, &*shown[1].nativeChoiceAction, "", chosen,
                                       chosen, {0, utf16Units(chosen)});
  ASSERT_TRUE(prospective) << prospective.error().detail;
  auto accepted = trace.accept(*prospective);
  ASSERT_TRUE(accepted) << accepted.error().detail;
  EXPECT_EQ(prospective->pointer(), nullptr) << "the engine took the prospective over";

  // Comparing the whole log proves both the order and that no other logged call was made. Context
  // and previous text are empty, which is why nothing follows their labels.
  EXPECT_EQ(CallLog::entries(), (std::vector<std::string>{
                                    "new shijian mode 0 context  previous",
                                    "publish row 0, row 1",
                                    "prospective " + chosen,
                                    "accept",
                                }));
  // `accept` returns before the learning is known to be done, so the next analysis must wait for
  // the queue to reach this point.
  drain(*owner_.get());
  const std::vector<Candidate> after = testing::pageCandidates(testing::analyze(*owner_.get(), "shijian"));
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after[0].word, chosen) << "the learned choice leads the next page";
}

TEST_F(NativeChoiceTraceTest, ASelectionOfALeadingPartReachesTheEngine) {
  const std::string keys = "womenshijian";
  NativeChoiceTrace trace = newTrace(owner_, keys);
  const NativeChoicePage page = testing::analyze(*owner_.get(), keys);
  const std::vector<Candidate> rows = testing::pageCandidates(page);
  // Looks for a row that uses up some but not all of the 12 keys. A row for "women" would have
  // `consumed` 5 and leave "shijian" for later.
  const auto partial = std::find_if(rows.begin(), rows.end(), [&](const Candidate& row) {
    return row.consumed > 0 && static_cast<std::size_t>(row.consumed) < keys.size();
  });
  ASSERT_NE(partial, rows.end()) << "a row for the leading part of the keys";
  const std::vector<Candidate> shown = published(trace, page, {*partial}, keys);
  // `consumed` counts bytes of the keys, so it can be used directly as the length of the leading
  // part.
  const std::string consumed = keys.substr(0, static_cast<std::size_t>(partial->consumed));
  auto selection = trace.select(*shown[0].nativeChoiceAction, keys, consumed);
  ASSERT_TRUE(selection) << selection.error().detail;
  EXPECT_NE(selection->pointer(), nullptr);
  EXPECT_EQ(CallLog::entries().back(), "select " + consumed + " as " + keys);

  // The whole input is taken by accepting, never by selecting.
  auto whole = trace.select(*shown[0].nativeChoiceAction, keys, keys);
  // The same action that was selectable for a part of the keys is refused when the consumed part
  // equals the whole input.
  ASSERT_FALSE(whole);
  EXPECT_EQ(whole.error().code, -4);
}

TEST_F(NativeChoiceTraceTest, ATraceStartsOnlyOnceQueuedPolicyChangesAreApplied) {
  // Submitting the head uses up the first stray and submitting the overlay the second. The overlay
  // is thus still unapplied when the trace is asked for.
  const auto head = testing::ticketBehindStrays(*owner_.get(), 2);  // the writer pauses twice
  const auto overlay = owner_->enqueue(false, true, testing::overlayCommand("mine", "我们\twomen\n"));
  ASSERT_TRUE(overlay);
  auto refused = NativeChoiceTrace::create(owner_.get(), 7, 1, "women", 0, 0, false, {}, {});
  ASSERT_FALSE(refused);
  // A pending policy change makes `create` fail at once with its own code; it does not wait for
  // the change as `query` does.
  EXPECT_EQ(refused.error(), (Failure{-5, "引擎策略变更尚未应用"}));

  testing::waitPastStrays(*owner_.get(), *overlay);
  // The same call with the same arguments now succeeds, so the pending overlay was the only
  // obstacle.
  EXPECT_TRUE(NativeChoiceTrace::create(owner_.get(), 7, 1, "women", 0, 0, false, {}, {}));
}

TEST_F(NativeChoiceTraceTest, MixedRowKindsPublishAsTheEngineKnowsThem) {
  NativeChoiceTrace trace = newTrace(owner_, "shijian");
  const NativeChoicePage page = testing::analyze(*owner_.get(), "shijian");
  const std::vector<Candidate> rows = testing::pageCandidates(page);
  ASSERT_GE(rows.size(), 2u);
  // Page rows stand first and last with five host rows between them. The second page row must
  // still be published as row 1, its number on the page, and not as 6, its position in this list.
  const std::vector<Candidate> candidates{
      rows[0],
      hostCandidate("时间表", CandidateOrigin::phrase()),
      hostCandidate("⌚", CandidateOrigin::emoji()),
      hostCandidate("shijian", CandidateOrigin::english()),
      hostCandidate("42", CandidateOrigin::calculation()),
      hostCandidate("12:30", CandidateOrigin::quickDateTime()),
      rows[1],
  };
  // IDs belong to candidates by position: "p-7" to the phrase at 1 and "now" to the date row at 5.
  // The list may be shorter than the candidates; the seventh has no entry and counts as having no
  // ID.
  const std::vector<std::optional<std::string>> phraseIDs{std::nullopt, "p-7", std::nullopt, std::nullopt,
                                                          std::nullopt, "now"};

  auto shown = trace.publish(page, candidates, phraseIDs, "shijian");
  ASSERT_TRUE(shown);
  // The phrase is reported as covering 7 bytes, the length of "shijian". The date row appears
  // under its ID "now", while the English and calculation rows appear under their kind.
  EXPECT_EQ(CallLog::entries().back(),
            "publish row 0, phrase p-7 时间表 consumed 7, emoji ⌚, host english shijian, "
            "host calculation 42, host now 12:30, row 1");
  ASSERT_EQ(shown->size(), candidates.size());
  // Publishing must keep the order, text and origin of each candidate and add an action. Each
  // action is compared with all earlier ones, so no two rows may share one.
  for (std::size_t position = 0; position < candidates.size(); ++position) {
    SCOPED_TRACE(position);
    const Candidate& candidate = (*shown)[position];
    EXPECT_EQ(candidate.word, candidates[position].word);
    EXPECT_EQ(candidate.origin, candidates[position].origin);
    ASSERT_TRUE(candidate.nativeChoiceAction);
    for (std::size_t other = 0; other < position; ++other)
      EXPECT_FALSE(*candidate.nativeChoiceAction == *(*shown)[other].nativeChoiceAction);
  }
  // Publishing the same list again gives the same actions.
  auto again = trace.publish(page, candidates, phraseIDs, "shijian");
  ASSERT_TRUE(again);
  // The two publications have separate results, so equality here means that the engine recognises
  // the same row, not the same handle.
  EXPECT_TRUE(*(*again)[0].nativeChoiceAction == *(*shown)[0].nativeChoiceAction);
}

TEST_F(NativeChoiceTraceTest, APhraseCoversEveryByteOfTheKeys) {
  // The keys are 3 characters but 4 bytes, because ü takes two bytes in UTF-8. Counting characters
  // would report 3.
  const std::string keys = "lüe";
  NativeChoiceTrace trace = newTrace(owner_, keys);
  const NativeChoicePage page = testing::analyze(*owner_.get(), keys);
  const std::vector<Candidate> phrase{hostCandidate("略", CandidateOrigin::phrase())};
  const std::vector<std::optional<std::string>> phraseIDs{"p-1"};
  auto shown = trace.publish(page, phrase, phraseIDs, keys);
  ASSERT_TRUE(shown);
  EXPECT_EQ(CallLog::entries().back(), "publish phrase p-1 略 consumed 4") << "ü counts two bytes";
}

TEST_F(NativeChoiceTraceTest, ARowOfAnEarlierPageIsMatchedToTheSameRowOfTheNewOne) {
  NativeChoiceTrace trace = newTrace(owner_, "shijian");
  const std::vector<Candidate> earlier = testing::pageCandidates(testing::analyze(*owner_.get(), "shijian"));
  ASSERT_GE(earlier.size(), 2u);
  const NativeChoicePage page = testing::analyze(*owner_.get(), "shijian");
  // Makes sure that two different pages are involved; with one shared page the match below would
  // prove nothing.
  ASSERT_NE(earlier[1].nativeChoiceRow->page.pointer(), page.pointer());

  const std::vector<Candidate> kept{earlier[1]};
  auto shown = trace.publish(page, kept, {}, "shijian");
  ASSERT_TRUE(shown);
  // The candidate still points into the earlier page, yet it is published under its row number on
  // the new one.
  EXPECT_EQ(CallLog::entries().back(), "publish row 1");

  // Rows of another query are not on this page at all.
  const NativeChoicePage other = testing::analyze(*owner_.get(), "shi");
  // Emptied so that an empty log afterwards shows the refusal came before any publish call to the
  // engine.
  CallLog::clear();
  auto changed = trace.publish(other, kept, {}, "shi");
  ASSERT_FALSE(changed);
  // A row that cannot be found on the new page is reported as a changed prefix, which differs from
  // the invalid result given for an engine candidate with no row at all.
  EXPECT_EQ(std::get<ChineseQueryFailure>(changed.error()), ChineseQueryFailure::changedPrefix);
  EXPECT_TRUE(CallLog::entries().empty()) << "nothing was published";
}

TEST_F(NativeChoiceTraceTest, ACandidateOfTheEngineWithoutARowIsRefused) {
  NativeChoiceTrace trace = newTrace(owner_, "shijian");
  const NativeChoicePage page = testing::analyze(*owner_.get(), "shijian");
  // Both origins stand for rows that the engine must have produced. Without a native row there is
  // nothing to match them to, so neither may be passed on as a host row.
  for (const CandidateOrigin origin : {CandidateOrigin::engine(), CandidateOrigin::mvfSuffix(1, 2)}) {
    const std::vector<Candidate> unmatched{hostCandidate("时间", origin)};
    auto refused = trace.publish(page, unmatched, {}, "shijian");
    ASSERT_FALSE(refused);
    EXPECT_EQ(std::get<ChineseQueryFailure>(refused.error()), ChineseQueryFailure::invalidNativeResult);
  }
  // The one entry comes from creating the trace; neither refused list got as far as a publish
  // call.
  EXPECT_EQ(CallLog::entries().size(), 1u) << "only the trace was made";
}

TEST_F(NativeChoiceTraceTest, AnEmptyListPublishesNoRows) {
  NativeChoiceTrace trace = newTrace(owner_, "shijian");
  const NativeChoicePage page = testing::analyze(*owner_.get(), "shijian");
  auto shown = trace.publish(page, {}, {}, "shijian");
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->empty());
  // An empty list is still passed to the engine, so that the engine also knows nothing is shown.
  EXPECT_EQ(CallLog::entries().back(), "publish");
}

TEST_F(NativeChoiceTraceTest, TheEnginesRefusalsComeBackAsFailures) {
  NativeChoiceTrace trace = newTrace(owner_, "shijian");
  const NativeChoicePage page = testing::analyze(*owner_.get(), "shijian");
  const std::vector<Candidate> shown = published(trace, page, {testing::pageCandidates(page)[0]}, "shijian");
  // Only the gesture is out of range; the action is a valid published one, so the refusal can be
  // traced to the gesture.
  auto badGesture = trace.prospective(7, kTargetAction, &*shown[0].nativeChoiceAction, "", "x", "x", {0, 1});
  ASSERT_FALSE(badGesture);
  EXPECT_EQ(badGesture.error(), (Failure{-1, "unknown terminal gesture"}));
  // The target says that an action is chosen, but none is given.
  auto noAction = trace.prospective(kGestureChoose, kTargetAction, nullptr, "", "x", "x", {0, 1});
  ASSERT_FALSE(noAction);
  EXPECT_EQ(noAction.error(), (Failure{-1, "invalid terminal target"}));

  // The value 3 takes the place of the 0 that `newTrace` passes, and the engine's own message must
  // come back unchanged.
  auto badLayout = NativeChoiceTrace::create(owner_.get(), 7, 1, "shijian", 3, 0, false, {}, {});
  ASSERT_FALSE(badLayout);
  EXPECT_EQ(badLayout.error(), (Failure{-1, "invalid owner or trace mode"}));
}

}  // namespace
}  // namespace tolv::core
