// Selections made during one input joined into one receipt over the final
// keys, on a small Chinese folder.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/choice_joined/edited_input.h"
#include "engine/choice_joined/word_states.h"
#include "engine/engine/engine_fixture.h"
#include "engine/realtime_product/analysis_page.h"

namespace ime::choice_joined {
namespace {

using choice_receipt::ChoiceOrigin;
using choice_receipt::NativeChoicePath;
using engine::Engine;
using realtime_product::ZhAnalysisRequest;
using testing::LanguageFolder;

// Holds a lexicon of seven words with one reading each, and an engine opened on it. Tests take
// real selections from analysis pages with select() and pass them to join(), so the paths carry
// the queries and offsets the engine itself produced.
class JoinedChoices : public ::testing::Test {
 protected:
  JoinedChoices()
      : engine_(Engine::create(folder_.lexicon(
            "zh",
            {{"中", 20}, {"国", 15}, {"中国", 30}, {"人", 25}, {"中国人", 12}, {"我", 50}, {"是", 60}}))) {
    EXPECT_TRUE(engine_
                    .load_translit(folder_.write("zh_translit.tsv",
                                                 "中\tzhong\n国\tguo\n中国\tzhong'guo\n人\tren\n"
                                                 "中国人\tzhong'guo'ren\n我\two\n是\tshi\n"))
                    .ok());
  }

  static ZhAnalysisRequest request(std::string keys) {
    ZhAnalysisRequest made;
    made.keys = std::move(keys);
    made.desired_count = 20;
    return made;
  }

  // The selection of the row showing `text` on the page of `keys`; it
  // consumed the keys the row covers.
  Selection select(std::string keys, std::string_view text) const {
    // Problems are thrown because this helper must return a selection; GoogleTest reports the
    // exception as a failure of the running test.
    auto page = engine_.zh_analyze_realtime_controlled(request(keys), nullptr);
    if (!page) throw std::runtime_error(page.error().message);
    for (std::size_t i = 0; i < page->candidates.size(); ++i) {
      // Rows and paths are parallel lists. A row may come without a path, and such a row cannot be
      // selected even if its text matches.
      if (page->candidates[i].w != text || !page->paths[i]) continue;
      // The row's n is the number of bytes it covers: for 中国 on the page of zhongguoren it is 8,
      // so consumed becomes zhongguo.
      return {*page->paths[i], keys.substr(0, page->candidates[i].n)};
    }
    throw std::runtime_error("no row " + std::string(text) + " for " + keys);
  }

  // The request is made from the same keys that the edited input should end in; a mismatch between
  // the two is refused.
  Result<NativeChoicePath> join(const std::string& keys, const std::vector<Selection>& selections,
                                EditedInput input) const {
    return engine_.zh_choice_joined_path(request(keys), selections, input, nullptr);
  }

  // One string per word, its text and its reading, so a test can compare the words of a path
  // without their offsets.
  static std::vector<std::string> texts(const NativeChoicePath& path) {
    std::vector<std::string> out;
    for (const auto& arc : path.arcs) out.push_back(arc.text + " " + arc.reading);
    return out;
  }

  // Must stay declared before engine_: members are initialised in this order, and the engine is
  // created from a lexicon written into this folder. It is also destroyed after the engine.
  LanguageFolder folder_;
  Engine engine_;
};

TEST_F(JoinedChoices, OneSelectionOfTheWholeInputKeepsItsWords) {
  struct Case {
    const char* keys;
    const char* row;
    ChoiceOrigin origin;
  };
  // 中国人 is one lexicon word over the whole input, while 我是 has to be put together from 我 and 是,
  // which is why the origins differ.
  const Case cases[] = {
      {"zhongguoren", "中国人", ChoiceOrigin::kWhole},
      {"woshi", "我是", ChoiceOrigin::kSentence},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const Selection selection = select(c.keys, c.row);
    // Source and final keys are the same and the list of edits is empty, so offsets carry over
    // unchanged.
    auto joined = join(c.keys, {selection}, {c.keys, c.keys, {}});
    ASSERT_TRUE(joined.ok()) << joined.error().message;
    EXPECT_EQ(texts(*joined), texts(selection.path));
    EXPECT_EQ(joined->origin, c.origin);
    EXPECT_EQ(joined->action.w, c.row);
    // The joined action has the fixed score 1.0, whatever score the selected row had on its page.
    EXPECT_EQ(joined->action.s, 1.0);
    EXPECT_EQ(joined->action.n, std::string(c.keys).size());
    EXPECT_TRUE(joined->identity_is_valid());
    EXPECT_TRUE(joined->query_matches(request(c.keys)));
  }
}

// 中国 chosen first from the page of all the keys, then 人 from the page of
// what was left.
TEST_F(JoinedChoices, TwoSelectionsJoinIntoOneSentence) {
  const Selection first = select("zhongguoren", "中国");
  ASSERT_EQ(first.consumed, "zhongguo");
  // 中国 covers 8 of the 11 bytes, so on its own page it is a partial choice. Joined with 人 it
  // becomes part of a sentence.
  ASSERT_EQ(first.path.origin, ChoiceOrigin::kPartial);
  const Selection second = select("ren", "人");
  auto joined = join("zhongguoren", {first, second}, {"zhongguoren", "zhongguoren", {}});
  ASSERT_TRUE(joined.ok()) << joined.error().message;
  EXPECT_EQ(texts(*joined), (std::vector<std::string>{"中国 zhong'guo", "人 ren"}));
  EXPECT_EQ(joined->origin, ChoiceOrigin::kSentence);
  EXPECT_EQ(joined->action.w, "中国人");
  // The words are separated by the byte 0x1F here, while w holds them run together.
  EXPECT_EQ(joined->action.t, "中国\x1f人");
  // 人 was selected on a page of its own, where ren began at 0. In the joined path it is moved by
  // the 8 bytes that the first selection consumed.
  EXPECT_EQ(joined->arcs[1].raw_start, 8u);
  EXPECT_EQ(joined->arcs[1].raw_end, 11u);

  // The same after the user typed an apostrophe between 中 and 国: the
  // edited stretch lies between them in the final keys.
  auto edited = join("zhong'guoren", {first, second}, {"zhongguoren", "zhong'guoren", {{5, 8, 5, 9}}});
  ASSERT_TRUE(edited.ok()) << edited.error().message;
  EXPECT_EQ(texts(*edited), (std::vector<std::string>{"中国 zhong'guo", "人 ren"}));
  // One byte later than before, because the inserted apostrophe moves ren from 8 to 9.
  EXPECT_EQ(edited->arcs[1].raw_start, 9u);
}

TEST_F(JoinedChoices, RefusesSelectionsThatDoNotMakeTheFinalInput) {
  const Selection first = select("zhongguoren", "中国");
  const Selection second = select("ren", "人");
  // Copies of a good selection with one thing spoilt in each, so that the refusal can be traced to
  // that change: here the path loses its query, below the consumed text loses its last letter.
  Selection unbound = second;
  unbound.path.query.reset();
  Selection wrong_consumed = second;
  wrong_consumed.consumed = "re";
  ZhAnalysisRequest characters = request("zhongguoren");
  characters.characters_only = 1;
  const EditedInput input{"zhongguoren", "zhongguoren", {}};
  struct Case {
    const char* name;
    ZhAnalysisRequest request;
    std::vector<Selection> selections;
    EditedInput input;
    const char* error;
  };
  // The first three cases fail on the request or the empty list of selections, before their words
  // matter. Swapping the selections puts ren where the source begins with zhong. With 中国 alone, 8
  // of the 11 bytes are consumed and ren is left over.
  const Case cases[] = {
      {"no selections",
       request("zhongguoren"),
       {},
       input,
       "joined choice requires one ordinary final query and real selections"},
      {"a characters-only query",
       characters,
       {first, second},
       input,
       "joined choice requires one ordinary final query and real selections"},
      {"keys other than the final keys",
       request("zhongguo"),
       {first, second},
       input,
       "joined choice requires one ordinary final query and real selections"},
      {"keys no graph takes",
       request("'''"),
       {first},
       {"'''", "'''", {}},
       "joined choice has no legal final input graph"},
      {"a selection with no query",
       request("zhongguoren"),
       {first, unbound},
       input,
       "selected path has no owned query"},
      {"a selection out of place",
       request("zhongguoren"),
       {second, first},
       input,
       "joined selection is not bound to its consumed final-input prefix"},
      {"a selection that consumed other keys",
       request("zhongguoren"),
       {first, wrong_consumed},
       input,
       "joined selection is not bound to its consumed final-input prefix"},
      {"selections short of the input",
       request("zhongguoren"),
       {first},
       input,
       "selected segments do not consume the final query"},
  };
  for (const Case& c : cases) {
    auto refused = engine_.zh_choice_joined_path(c.request, c.selections, c.input, nullptr);
    ASSERT_FALSE(refused.ok()) << c.name;
    EXPECT_EQ(refused.error().message, c.error) << c.name;
  }
}

// Selections that fit the source text but whose words cannot be laid over
// the final keys.
TEST_F(JoinedChoices, RefusesWordsTheFinalKeysDoNotReach) {
  const Selection first = select("zhongguoren", "中国");
  const Selection second = select("ren", "人");
  // The source text still matches both selections, so the prefix check passes. The final keys have
  // shi at [8, 11) with no edit declared there, so 人 finds no ren to lie on.
  auto refused = join("zhongguoshi", {first, second}, {"zhongguoren", "zhongguoshi", {}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "selected native paths do not reach the final input terminal");
}

TEST_F(JoinedChoices, AWordOfMoreThanEightSyllablesHasNoBinding) {
  auto graph = engine_.zh_input_graph_controlled("zhongguoren", 0, 0, nullptr);
  // Two things are checked: that the call succeeded and that it returned a graph.
  ASSERT_TRUE(graph && *graph);
  proof_search::Arc arc;
  arc.text = "中";
  std::vector<choice_receipt::OwnedInputPiece> pieces;
  // Builds the reading zhong'zhong'... with nine syllables and as many pieces. The two counts
  // agree, so the mismatch tested further down is not what refuses this word.
  for (int i = 0; i < 9; ++i) {
    arc.reading += i == 0 ? "zhong" : "'zhong";
    pieces.push_back(
        {"zhong", 0, zh_composition::CrossRole::kNone, 0, 5, 0, zh_composition::SpanKind::kSyllable});
  }
  const EditedInput input{"zhongguoren", "zhongguoren", {}};
  auto refused = word_states(engine_, **graph, arc, pieces, 0, 0, 0, {}, input, nullptr);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "selected word has no complete source-to-reading binding");

  // As many pieces as syllables are needed too.
  arc.reading = "zhong";
  // One syllable against two pieces: within the length limit, but the two cannot be paired one to
  // one.
  auto uneven = word_states(engine_, **graph, arc, std::span(pieces).first(2), 0, 0, 0, {}, input, nullptr);
  ASSERT_FALSE(uneven.ok());
  EXPECT_EQ(uneven.error().message, "selected word has no complete source-to-reading binding");
}

TEST_F(JoinedChoices, FiredTokenCancelsTheJoin) {
  const Selection whole = select("zhongguoren", "中国人");
  ImeQueryToken token;
  // Fired before the join, with a selection that is otherwise valid, so the error is the
  // cancellation and not a refusal of the input.
  token.cancel();
  auto cancelled = engine_.zh_choice_joined_path(request("zhongguoren"), std::vector<Selection>{whole},
                                                 {"zhongguoren", "zhongguoren", {}}, &token);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error().message, "cancelled");
}

}  // namespace
}  // namespace ime::choice_joined
