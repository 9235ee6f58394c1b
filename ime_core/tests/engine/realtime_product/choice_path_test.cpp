/*
 * Freezes the decoder's sentences, whole words and first words into choice paths and compares
 * these with the decoder's own arcs, pieces and scores. The fixture's decoder() goes from keys to
 * graph, word search, language model and decoder, then prepares the first words and decodes, after
 * which a test picks an explanation by its text. The last test alters explanations so that they
 * point past the decoder's lists and expects an error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "engine/engine/engine_fixture.h"
#include "engine/realtime_product/decoder.h"

namespace ime::realtime_product {
namespace {

using choice_receipt::ChoiceOrigin;
using choice_receipt::NativeChoicePath;
using engine::Engine;
using testing::LanguageFolder;

class ChoicePaths : public ::testing::Test {
 protected:
  ChoicePaths() : engine_(make_engine()) {}

  Engine make_engine() {
    // 中国人 is a word of its own and can also be composed, so the same text turns up both as a whole
    // and as a sentence. As 国人 is not in the list, 中国 followed by 人 is the only way to build it
    // from two words.
    Engine engine = Engine::create(folder_.lexicon(
        "zh", {{"中", 20}, {"国", 15}, {"中国", 30}, {"人", 25}, {"中国人", 12}, {"我", 50}, {"们", 10}}));
    EXPECT_TRUE(engine
                    .load_translit(folder_.write("zh_translit.tsv",
                                                 "中\tzhong\n国\tguo\n中国\tzhong'guo\n人\tren\n"
                                                 "中国人\tzhong'guo'ren\n我\two\n们\tmen\n"))
                    .ok());
    return engine;
  }

  // The decoded decoder of the keys after the context tokens.
  Decoder decoder(std::string_view keys, std::vector<std::string> context = {}) {
    // Set first because both the word search and the decoder below take it. Another call replaces
    // the graph, so each test makes a single decoder.
    graph_ = **engine_.zh_input_graph_controlled(keys, pinyin::kLayoutFull, 0, nullptr);
    auto found = engine_.zh_search_words_controlled(graph_, pinyin::kLayoutFull, nullptr);
    auto lm = zh_joint_lm::ProofLm::from_tokens(engine_, context, context, nullptr);
    auto made = Decoder::create(engine_, graph_, keys, keys.size(), pinyin::kLayoutFull, false, found->all,
                                found->from_start, query_domain(std::move(*lm), 1), std::nullopt, nullptr);
    EXPECT_TRUE(made.ok()) << made.error().message;
    // Both steps must succeed before the tests read first words, wholes, partials or sentences.
    EXPECT_TRUE(made->prepare_firsts(graph_.keys.size(), nullptr).ok());
    EXPECT_TRUE(made->ensure_decoded(nullptr).ok());
    return std::move(made).value();
  }

  // Compares field by field, so a failure names the field that differs.
  static void expect_same(const zh_lattice::ZhCand& a, const zh_lattice::ZhCand& b) {
    EXPECT_EQ(a.w, b.w);
    EXPECT_EQ(a.p, b.p);
    EXPECT_EQ(a.t, b.t);
    EXPECT_EQ(a.s, b.s);
    EXPECT_EQ(a.n, b.n);
  }

  // Returns a reference into the given list, valid only as long as that list is. A missing word
  // throws, since there is no explanation to return, and that fails the test.
  static const Explanation& find(const std::vector<Explanation>& explanations, std::string_view word) {
    for (const Explanation& e : explanations)
      if (e.candidate.w == word) return e;
    throw std::runtime_error("no explanation " + std::string(word));
  }

  LanguageFolder folder_;
  Engine engine_;
  pinyin::SylDag graph_;
};

TEST_F(ChoicePaths, FreezeASentenceArcByArcWithItsKeyPieces) {
  Decoder d = decoder("zhongguoren", {"我们"});
  const Explanation& sentence = find(d.sentences(), "中国人");
  // The path is a list of positions in graph().arcs(), and the same positions select the syllables
  // in arc_syllables().
  const auto& ordinals = std::get<SentenceOrigin>(sentence.origin).path;
  ASSERT_EQ(ordinals.size(), 2u);

  auto path = d.choice_path(sentence, false);
  ASSERT_TRUE(path.ok()) << path.error().message;
  EXPECT_EQ(path->origin, ChoiceOrigin::kSentence);
  expect_same(path->action, sentence.candidate);
  ASSERT_EQ(path->arcs.size(), 2u);
  ASSERT_EQ(path->input_traces.size(), 2u);
  for (std::size_t i = 0; i < ordinals.size(); ++i) {
    const zh_realtime::WordArc& arc = d.graph().arcs()[ordinals[i]];
    EXPECT_EQ(path->arcs[i].text, arc.text);
    // The graph holds every arc of the query, by end position; the frozen
    // arc carries its place in the canonical list, by start first.
    const auto canonical_position = std::count_if(
        d.graph().arcs().begin(), d.graph().arcs().end(), [&](const zh_realtime::WordArc& other) {
          // Counts the arcs that come before this one by start, then end, then ordinal, which is
          // its rank in the canonical order. For instance, an arc from 0 to 8 precedes one from 5
          // to 8, though both end at the same place.
          return std::tie(other.start, other.end, other.ordinal) < std::tie(arc.start, arc.end, arc.ordinal);
        });
    EXPECT_EQ(path->arcs[i].ordinal, static_cast<std::size_t>(canonical_position));
    const auto& pieces = *d.arc_syllables()[ordinals[i]];
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(path->input_traces[i]->size(), pieces.size());
    for (std::size_t j = 0; j < pieces.size(); ++j)
      EXPECT_EQ((*path->input_traces[i])[j], choice_receipt::OwnedInputPiece::from(pieces[j]));
  }
  EXPECT_EQ(path->raw_score, sentence.raw_score);
  EXPECT_EQ(path->rank_score, sentence.rank_score);
  EXPECT_EQ(path->context_word, "我们");
  EXPECT_FALSE(path->characters_only);
  EXPECT_FALSE(path->query) << "bound by the caller";

  auto characters = d.choice_path(sentence, true);
  ASSERT_TRUE(characters.ok());
  EXPECT_TRUE(characters->characters_only);
  EXPECT_EQ(characters->raw_score, sentence.raw_score);
  EXPECT_EQ(characters->rank_score, sentence.raw_score) << "no terminal terms for characters only";
}

TEST_F(ChoicePaths, FreezeAWholeAsItsFirstArc) {
  Decoder d = decoder("zhongguoren");
  const Explanation& whole = find(d.wholes(), "中国人");
  // The origin leads to the first word, and the first word's arc number in turn selects the entry
  // in first_arcs() and first_arc_syllables().
  const First& first = d.firsts()[std::get<WholeOrigin>(whole.origin).first_index];
  auto path = d.choice_path(whole, false);
  ASSERT_TRUE(path.ok()) << path.error().message;
  EXPECT_EQ(path->origin, ChoiceOrigin::kWhole);
  ASSERT_EQ(path->arcs.size(), 1u);
  EXPECT_EQ(path->arcs[0].text, "中国人");
  EXPECT_EQ(path->arcs[0].ordinal, d.first_arcs()[first.arc].number) << "its canonical position";
  ASSERT_EQ(path->input_traces.size(), 1u);
  EXPECT_EQ(path->input_traces[0]->size(), d.first_arc_syllables()[first.arc]->size());
  EXPECT_EQ(path->raw_score, first.score);
  EXPECT_EQ(path->rank_score, whole.rank_score);
  EXPECT_FALSE(path->context_word) << "no context before the caret";
}

TEST_F(ChoicePaths, FreezeAFirstWordWithTheGivenScores) {
  Decoder d = decoder("zhongguoren", {"我"});
  // Guards front(), which is undefined on an empty list.
  ASSERT_FALSE(d.partials().empty());
  const Partial& partial = d.partials().front();
  const First& first = d.firsts()[partial.first_index];
  const NativeChoicePath path =
      d.first_choice_path(partial.candidate, first, ChoiceOrigin::kPartial, true, -7.5);
  EXPECT_EQ(path.origin, ChoiceOrigin::kPartial);
  EXPECT_TRUE(path.characters_only);
  expect_same(path.action, partial.candidate);
  ASSERT_EQ(path.arcs.size(), 1u);
  EXPECT_EQ(path.arcs[0].text, d.first_arcs()[first.arc].text);
  ASSERT_EQ(path.input_traces.size(), 1u);
  EXPECT_EQ(path.raw_score, first.score);
  EXPECT_EQ(path.rank_score, -7.5);
  EXPECT_EQ(path.context_word, "我");
}

TEST_F(ChoicePaths, RefuseExplanationsTheDecoderNeverMade) {
  Decoder d = decoder("zhongguoren");
  // Copies, so that spoiling the origin leaves the decoder's own explanations as they are.
  Explanation whole = find(d.wholes(), "中国人");
  // The size is the first index past the end, the smallest one that must be refused.
  whole.origin = WholeOrigin{d.firsts().size()};
  Explanation sentence = find(d.sentences(), "中国人");
  // The two valid ordinals stay in front, so the fault is found only if the path is checked to its
  // last element.
  std::get<SentenceOrigin>(sentence.origin).path.push_back(d.graph().arcs().size());
  struct Case {
    const char* name;
    const Explanation& explanation;
    const char* message;
  };
  const Case cases[] = {
      {"first index past the first words", whole, "published whole has no native first arc"},
      {"arc ordinal past the graph", sentence, "published sentence has no native arc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = d.choice_path(c.explanation, false);
    ASSERT_FALSE(path.ok());
    EXPECT_EQ(path.error().message, c.message);
  }
}

}  // namespace
}  // namespace ime::realtime_product
