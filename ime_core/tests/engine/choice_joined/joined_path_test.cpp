#include "engine/choice_joined/joined_path.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/choice_joined/joined_input.h"
#include "engine/choice_joined/source_binding.h"
#include "engine/choice_joined/word_states.h"
#include "engine/realtime_product/choice_fixture.h"
#include "engine/realtime_product/choice_replay.h"
#include "learning/choice_event/native_page_ref.h"

namespace ime::choice_joined {
namespace {

using choice_receipt::ChoiceOrigin;
using choice_receipt::ChoiceQuery;
using choice_receipt::NativeChoicePath;
using choice_receipt::OwnedInputPiece;
using testing::choice_query;
using zh_composition::CrossRole;
using zh_composition::InputPiece;
using zh_composition::SpanKind;

InputPiece final_piece(std::string text, std::size_t start, std::size_t end,
                       SpanKind kind = SpanKind::kSyllable, CrossRole role = CrossRole::kNone,
                       std::uint64_t cross = 0) {
  return {cross, role, std::make_shared<const std::string>(std::move(text)), start, end, 0, kind};
}

OwnedInputPiece source_piece(std::string text, std::uint64_t start, std::uint64_t end,
                             SpanKind kind = SpanKind::kSyllable, CrossRole role = CrossRole::kNone,
                             std::uint64_t cross = 0) {
  OwnedInputPiece piece;
  piece.text = std::move(text);
  piece.start = start;
  piece.end = end;
  piece.kind = kind;
  piece.role = role;
  piece.cross = cross;
  return piece;
}

TEST(SourceBinding, BindsUneditedPiecesByRangeTextAndKind) {
  const JoinedInput input{"xianzai", "xianzai", {}};
  struct Case {
    const char* name;
    InputPiece final_piece;
    OwnedInputPiece source;
    std::uint64_t offset;
    bool binds;
  };
  const Case cases[] = {
      {"same piece", final_piece("xian", 0, 4), source_piece("xian", 0, 4), 0, true},
      {"after the offset", final_piece("zai", 4, 7), source_piece("zai", 0, 3), 4, true},
      {"other range", final_piece("xian", 0, 4), source_piece("xian", 0, 4), 1, false},
      {"other text", final_piece("xia", 0, 4), source_piece("xian", 0, 4), 0, false},
      {"open to abbreviated", final_piece("z", 4, 5, SpanKind::kAbbreviated),
       source_piece("z", 0, 1, SpanKind::kOpen), 4, true},
      {"abbreviated to open", final_piece("z", 4, 5, SpanKind::kOpen),
       source_piece("z", 0, 1, SpanKind::kAbbreviated), 4, false},
      {"past the source text", final_piece("zai", 4, 7), source_piece("zai", 0, 3), 5, false},
      {"inverted source", final_piece("zai", 4, 7), source_piece("zai", 3, 0), 4, false},
      {"crossed source, plain final", final_piece("xian", 0, 4),
       source_piece("xian", 0, 4, SpanKind::kCorrected, CrossRole::kLeft, 3), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bindings bindings;
    EXPECT_EQ(bind_source(c.final_piece, c.source, c.offset, 0, bindings, input), c.binds);
  }
}

TEST(SourceBinding, LaysEachCrossedSourcePairOnOneFinalPair) {
  const JoinedInput input{"xainzai", "xainzai", {}};
  const InputPiece left = final_piece("xian", 0, 3, SpanKind::kCorrected, CrossRole::kLeft, 2);
  const OwnedInputPiece source = source_piece("xian", 0, 3, SpanKind::kCorrected, CrossRole::kLeft, 2);
  Bindings bindings;
  ASSERT_TRUE(bind_source(left, source, 0, 0, bindings, input));
  EXPECT_EQ(bindings, (Bindings{{{0, 2}, 2}}));
  // The same source pair again must land on the same final pair.
  EXPECT_TRUE(bind_source(left, source, 0, 0, bindings, input));
  const InputPiece elsewhere = final_piece("xian", 0, 3, SpanKind::kCorrected, CrossRole::kLeft, 5);
  EXPECT_FALSE(bind_source(elsewhere, source, 0, 0, bindings, input));
  // Another source pair cannot take a final pair that is bound already.
  const OwnedInputPiece other = source_piece("xian", 0, 3, SpanKind::kCorrected, CrossRole::kLeft, 7);
  EXPECT_FALSE(bind_source(left, other, 0, 1, bindings, input));
  const InputPiece right = final_piece("xian", 0, 3, SpanKind::kCorrected, CrossRole::kRight, 2);
  Bindings fresh;
  EXPECT_FALSE(bind_source(right, source, 0, 0, fresh, input)) << "sides differ";
}

TEST(SourceBinding, AcceptsOnlyApostrophesAroundAPieceInAnEditedStretch) {
  // "xianzai" was edited into "'xian'zai": source [0, 4) became final [0, 6).
  const JoinedInput input{"xianzai", "'xian'zai", {{0, 4, 0, 6}}};
  const OwnedInputPiece source = source_piece("xian", 0, 4);
  Bindings bindings;
  EXPECT_TRUE(bind_source(final_piece("xian", 1, 5), source, 0, 0, bindings, input));
  EXPECT_TRUE(bind_source(final_piece("xian", 1, 5, SpanKind::kCorrected), source, 0, 0, bindings, input))
      << "an edited stretch binds whatever piece covers it";
  EXPECT_FALSE(bind_source(final_piece("xia", 1, 4), source, 0, 0, bindings, input)) << "\"n'\" follows";
  EXPECT_FALSE(bind_source(final_piece("ian", 2, 5), source, 0, 0, bindings, input)) << "\"'x\" precedes";
  EXPECT_FALSE(bind_source(final_piece("zai", 6, 9), source, 0, 0, bindings, input)) << "outside the range";
  EXPECT_TRUE(bindings.empty());
  // After the edit, positions move by the change of length.
  EXPECT_TRUE(bind_source(final_piece("zai", 6, 9), source_piece("zai", 4, 7), 0, 0, bindings, input));
  EXPECT_FALSE(bind_source(final_piece("zai", 4, 7), source_piece("zai", 4, 7), 0, 0, bindings, input));
}

class JoinedChoice : public ::testing::Test {
 protected:
  // The receipt of the row showing `word` on the page of `query`.
  NativeChoicePath row_path(const ChoiceQuery& query, const std::string& word) const {
    auto analysis = engine_.zh_analyze_realtime_controlled(query, nullptr);
    EXPECT_TRUE(analysis.ok()) << analysis.error().message;
    for (std::size_t i = 0; i < analysis->candidates.size(); ++i)
      if (analysis->candidates[i].w == word && analysis->paths[i]) return *analysis->paths[i];
    ADD_FAILURE() << "no row " << word << " for " << query.keys;
    return {};
  }

  std::string joined_error(const ChoiceQuery& request, const std::vector<Selection>& selections,
                           const JoinedInput& input) const {
    auto joined = zh_choice_joined_path(engine_, request, selections, input, nullptr);
    return joined ? "ok" : joined.error().message;
  }

  testing::ChoiceFolder folder_;
  engine::Engine engine_ = folder_.open();
};

TEST_F(JoinedChoice, OneSelectionOfTheWholeInputKeepsItsWords) {
  const ChoiceQuery request = choice_query("shijian");
  const NativeChoicePath chosen = row_path(request, "事件");
  const std::vector<Selection> selections{{chosen, "shijian"}};
  auto joined = zh_choice_joined_path(engine_, request, selections, {"shijian", "shijian", {}}, nullptr);
  ASSERT_TRUE(joined.ok()) << joined.error().message;
  EXPECT_EQ(joined->origin, ChoiceOrigin::kWhole);
  EXPECT_EQ(joined->action.w, "事件");
  EXPECT_EQ(joined->action.s, 1.0);
  ASSERT_EQ(joined->arcs.size(), chosen.arcs.size());
  EXPECT_EQ(joined->arcs.front().text, chosen.arcs.front().text);
  EXPECT_EQ(joined->arcs.front().reading, chosen.arcs.front().reading);
  EXPECT_TRUE(joined->identity_is_valid());
  EXPECT_TRUE(joined->query_matches(request));
}

TEST_F(JoinedChoice, JoinsSelectionsMadeSegmentBySegment) {
  const ChoiceQuery request = choice_query("zhongguoren");
  const NativeChoicePath first = row_path(request, "中国");
  const NativeChoicePath second = row_path(choice_query("ren", {"中国"}), "人");
  const std::vector<Selection> selections{{first, "zhongguo"}, {second, "ren"}};
  const JoinedInput input{"zhongguoren", "zhongguoren", {}};
  auto joined = zh_choice_joined_path(engine_, request, selections, input, nullptr);
  ASSERT_TRUE(joined.ok()) << joined.error().message;
  EXPECT_EQ(joined->origin, ChoiceOrigin::kSentence);
  EXPECT_EQ(joined->action.w, "中国人");
  EXPECT_EQ(joined->action.p, "zhong'guo'ren");
  EXPECT_EQ(joined->action.t, "中国\x1f人");
  ASSERT_EQ(joined->arcs.size(), 2u);
  EXPECT_EQ(joined->arcs[0].text, "中国");
  EXPECT_EQ(joined->arcs[1].text, "人");
  // Replaying the joined receipt gives it back.
  auto replayed = realtime_product::zh_choice_replay_path(engine_, request, *joined, nullptr);
  ASSERT_TRUE(replayed.ok()) << replayed.error().message;
  EXPECT_EQ(replayed->identity, joined->identity);

  EXPECT_EQ(joined_error(request, {{first, "zhongguo"}}, input),
            "selected segments do not consume the final query");
  EXPECT_EQ(joined_error(request, {{second, "ren"}, {first, "zhongguo"}}, input),
            "joined selection is not bound to its consumed final-input prefix");
  EXPECT_EQ(joined_error(request, {{first, "zhong"}, {second, "guoren"}}, input),
            "joined selection is not bound to its consumed final-input prefix");
  EXPECT_EQ(joined_error(request, {}, input),
            "joined choice requires one ordinary final query and real selections");
  EXPECT_EQ(joined_error(choice_query("zhongguo"), selections, input),
            "joined choice requires one ordinary final query and real selections");
  NativeChoicePath unbound = first;
  unbound.query.reset();
  EXPECT_EQ(joined_error(request, {{unbound, "zhongguo"}, {second, "ren"}}, input),
            "selected path has no owned query");
}

TEST_F(JoinedChoice, RefusesAWordOfMoreThanEightSyllables) {
  const NativeChoicePath chosen = row_path(choice_query("shijian"), "事件");
  ASSERT_FALSE(chosen.arcs.empty());
  auto built = engine_.zh_input_graph_controlled("shijian", 0, 0, nullptr);
  ASSERT_TRUE(built.ok() && built->has_value());
  proof_search::Arc long_word = chosen.arcs.front();
  long_word.reading = "a'a'a'a'a'a'a'a'a";
  const std::vector<OwnedInputPiece> nine(9, source_piece("a", 0, 1));
  auto placed =
      word_states(engine_, **built, long_word, nine, 0, 0, 0, {}, {"shijian", "shijian", {}}, nullptr);
  ASSERT_FALSE(placed.ok());
  EXPECT_EQ(placed.error().message, "selected word has no complete source-to-reading binding");
}

}  // namespace
}  // namespace ime::choice_joined
