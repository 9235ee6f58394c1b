#include "engine/realtime_product/choice_replay.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/realtime_product/choice_fixture.h"
#include "learning/choice_event/native_page_ref.h"
#include "learning/choice_observation/observed_choice.h"

namespace ime::realtime_product {
namespace {

using choice_receipt::ChoiceOrigin;
using choice_receipt::ChoiceQuery;
using choice_receipt::NativeChoicePath;
using testing::choice_query;

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

class ChoiceReplay : public ::testing::Test {
 protected:
  choice_event::PageAnalysis page(const ChoiceQuery& query) const {
    auto analysis = engine_.zh_analyze_realtime_controlled(query, nullptr);
    EXPECT_TRUE(analysis.ok()) << analysis.error().message;
    return std::move(analysis).value();
  }

  // The receipt of the page row showing `word`.
  NativeChoicePath row_path(const ChoiceQuery& query, const std::string& word) const {
    const choice_event::PageAnalysis analysis = page(query);
    for (std::size_t i = 0; i < analysis.candidates.size(); ++i)
      if (analysis.candidates[i].w == word && analysis.paths[i]) return *analysis.paths[i];
    ADD_FAILURE() << "no row " << word;
    return {};
  }

  // Observes every row over the whole input as a fixed positive; gives how
  // many there were.
  int observe_every_full_row(const ChoiceQuery& query) const {
    int observed = 0;
    for (const auto& path : page(query).paths) {
      if (!path || path->action.n != query.keys.size() || path->origin == ChoiceOrigin::kPartial) continue;
      SCOPED_TRACE(path->action.w);
      auto fixed = zh_choice_observe_fixed(engine_, query, *path, nullptr);
      EXPECT_TRUE(fixed.ok()) << fixed.error().message;
      if (!fixed.ok()) continue;
      EXPECT_FALSE(fixed->comparable);
      EXPECT_EQ(fixed->semantic, path->semantic_identity());
      auto native = fixed->program.native(engine_);
      EXPECT_TRUE(native.ok());
      if (!native.ok()) continue;
      EXPECT_EQ(bits(native->path), bits(path->raw_score));
      EXPECT_EQ(bits(native->total), bits(path->rank_score));
      ++observed;
    }
    return observed;
  }

  std::string replay_error(const ChoiceQuery& query, const NativeChoicePath& path) const {
    auto replayed = zh_choice_replay_path(engine_, query, path, nullptr);
    return replayed ? "ok" : replayed.error().message;
  }

  // A copy of a receipt with other arcs and origin, bound to `query`; every
  // arc takes the key pieces of the receipt's first arc.
  static NativeChoicePath rebound(const NativeChoicePath& path, std::vector<proof_search::Arc> arcs,
                                  ChoiceOrigin origin, const ChoiceQuery& query) {
    auto pieces = std::make_shared<std::vector<zh_composition::InputPiece>>();
    for (const auto& piece : *path.input_traces.front()) pieces->push_back(piece.query_piece());
    const std::vector<NativeChoicePath::PieceTrace> traces(arcs.size(), pieces);
    NativeChoicePath made =
        NativeChoicePath::create(path.action, origin, path.characters_only, std::move(arcs), traces,
                                 path.raw_score, path.rank_score, path.context_word);
    EXPECT_TRUE(made.bind_query(query).ok());
    return made;
  }

  testing::ChoiceFolder folder_;
  engine::Engine engine_ = folder_.open();
};

TEST_F(ChoiceReplay, GivesBackEveryPublishedRowWithItsScores) {
  for (const ChoiceQuery& query : {choice_query("shijian"), choice_query("zhongguoren", {"我"}),
                                   choice_query("women"), choice_query("shi")}) {
    SCOPED_TRACE(query.keys);
    const choice_event::PageAnalysis analysis = page(query);
    int replayed_rows = 0;
    for (const auto& path : analysis.paths) {
      if (!path || path->origin == ChoiceOrigin::kPartial || path->action.n != query.keys.size()) continue;
      SCOPED_TRACE(path->action.w);
      auto replayed = zh_choice_replay_path(engine_, query, *path, nullptr);
      ASSERT_TRUE(replayed.ok()) << replayed.error().message;
      EXPECT_EQ(replayed->identity, path->identity);
      EXPECT_EQ(replayed->identity_json(), path->identity_json());
      EXPECT_EQ(bits(replayed->raw_score), bits(path->raw_score));
      EXPECT_EQ(bits(replayed->rank_score), bits(path->rank_score));
      EXPECT_EQ(replayed->context_word, path->context_word);
      ++replayed_rows;
    }
    EXPECT_GT(replayed_rows, 0);
  }
}

TEST_F(ChoiceReplay, RefusesReceiptsThatDoNotFitTheQuery) {
  const ChoiceQuery query = choice_query("zhongguoren");
  const NativeChoicePath path = row_path(query, "中国人");
  ASSERT_FALSE(path.arcs.empty());

  NativeChoicePath altered = path;
  altered.action.w = "中国";
  EXPECT_EQ(replay_error(query, altered), "frozen choice path identity was changed");
  EXPECT_EQ(replay_error(choice_query("zhongguorenm"), path),
            "frozen choice path belongs to a different query");
  EXPECT_EQ(replay_error(choice_query("zhongguoren", {"我"}), path),
            "frozen choice path belongs to a different query");

  const proof_search::Arc arc = path.arcs.front();
  EXPECT_EQ(replay_error(query, rebound(path, path.arcs, ChoiceOrigin::kPartial, query)),
            "choice replay requires a frozen full-consumption path");
  EXPECT_EQ(replay_error(query, rebound(path, {arc, arc}, ChoiceOrigin::kWhole, query)),
            "choice replay origin does not match its native path");
  EXPECT_EQ(replay_error(query, rebound(path, {arc}, ChoiceOrigin::kSentence, query)),
            "choice replay origin does not match its native path");
  NativeChoicePath characters = rebound(path, {arc}, ChoiceOrigin::kWhole, query);
  characters.query.reset();
  characters.characters_only = true;
  ASSERT_TRUE(characters.bind_query(query).ok());
  if (arc.text.size() > 3) {
    EXPECT_EQ(replay_error(query, characters), "choice replay origin does not match its native path");
  }
}

TEST_F(ChoiceReplay, ResolvesWordsByTextAndReading) {
  const ChoiceQuery query = choice_query("shijian");
  const NativeChoicePath path = row_path(query, "事件");
  ASSERT_EQ(path.arcs.size(), 1u);
  proof_search::Arc arc = path.arcs.front();
  auto id = choice_resolve_word(engine_, arc);
  ASSERT_TRUE(id.ok());
  EXPECT_EQ(engine_.zh_word(*id), "事件");
  const std::string gone = "frozen choice lexical source or reading no longer exists";
  arc.reading = "shi'jia";
  EXPECT_EQ(choice_resolve_word(engine_, arc).error().message, gone);
  arc.reading = "shi'jian";
  arc.word |= zh_lattice::kUserWordBit;
  EXPECT_EQ(choice_resolve_word(engine_, arc).error().message, gone) << "no user word of that text";
}

TEST_F(ChoiceReplay, FindsTheWholeWordOfARegisteredOrStaticReading) {
  const ChoiceQuery query = choice_query("shijian");
  auto whole = zh_choice_registered_whole(engine_, query, "事件", "shi'jian", nullptr);
  ASSERT_TRUE(whole.ok()) << whole.error().message;
  EXPECT_EQ(whole->origin, ChoiceOrigin::kWhole);
  EXPECT_EQ(whole->action.w, "事件");
  EXPECT_TRUE(whole->identity_is_valid());
  EXPECT_TRUE(whole->query_matches(query));

  const std::string unsupported = "choice whole word and reading have no registered or static support";
  EXPECT_EQ(zh_choice_registered_whole(engine_, query, "时事", "shi'shi", nullptr).error().message,
            unsupported);
  EXPECT_EQ(zh_choice_registered_whole(engine_, query, "事件", "shi'jia", nullptr).error().message,
            unsupported);
  ChoiceQuery characters = query;
  characters.characters_only = 1;
  EXPECT_EQ(zh_choice_registered_whole(engine_, characters, "事件", "shi'jian", nullptr).error().message,
            "character-only choice requires a single character");
  // The keys run past the word: no whole of it reaches the last node.
  EXPECT_EQ(zh_choice_registered_whole(engine_, choice_query("shijianshi"), "事件", "shi'jian", nullptr)
                .error()
                .message,
            "registered whole word has no legal path under the original query");
}

TEST_F(ChoiceReplay, ObservesAFixedPositiveAsAnOrdinaryRow) {
  int observed = 0;
  for (const ChoiceQuery& asked : {choice_query("zhongguoren", {"我"}), choice_query("shijian")}) {
    SCOPED_TRACE(asked.keys);
    observed += observe_every_full_row(asked);
  }
  EXPECT_GT(observed, 2);
  const ChoiceQuery query = choice_query("zhongguoren", {"我"});
  ChoiceQuery characters = query;
  characters.characters_only = 1;
  EXPECT_EQ(zh_choice_observe_fixed(engine_, characters, row_path(query, "中国人"), nullptr).error().message,
            "fixed choice scoring requires the ordinary query");
  EXPECT_EQ(zh_choice_observe(engine_, characters, nullptr).error().message,
            "training requires ordinary final-candidate query");
}

TEST_F(ChoiceReplay, TrainingObservationHoldsTheFirstRow) {
  const ChoiceQuery query = choice_query("shijian");
  auto observed = zh_choice_observe(engine_, query, nullptr);
  ASSERT_TRUE(observed.ok()) << observed.error().message;
  const auto& [analysis, training] = *observed;
  EXPECT_EQ(training.consumed, query.keys.size());
  ASSERT_FALSE(analysis.paths.empty());
  ASSERT_TRUE(analysis.paths.front());
  const std::string first = analysis.paths.front()->semantic_identity();
  bool found = false;
  for (const auto& candidate : training.candidates) found = found || candidate.semantic == first;
  EXPECT_TRUE(found);
}

TEST_F(ChoiceReplay, StopsWhenCancelled) {
  const ChoiceQuery query = choice_query("shijian");
  const NativeChoicePath path = row_path(query, "事件");
  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(zh_choice_replay_path(engine_, query, path, &token).error().message, "cancelled");
  EXPECT_EQ(zh_choice_registered_whole(engine_, query, "事件", "shi'jian", &token).error().message,
            "cancelled");
}

}  // namespace
}  // namespace ime::realtime_product
