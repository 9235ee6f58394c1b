/*
 * Checks that the score programs, paths and gate records taken from a Decoder give back the
 * decoder's own scores to the last bit. A request becomes a pinyin graph, then scored first words,
 * then retained sentences and wholes; a retained Explanation is turned into a path, bound to the
 * request and replayed against the engine. The fixture shares one engine with learnt weights and
 * the graph of the latest request. Those weights must be set before decoding and stay as they are
 * while observations are taken, because the replay reads them from the engine again.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "base/query_token.h"
#include "chinese/pinyin/keys.h"
#include "engine/engine/engine_fixture.h"
#include "engine/realtime_product/decoder.h"

namespace ime::realtime_product {
namespace {

using choice_observation::NativeProgram;
using choice_observation::Program;
using choice_observation::TrainingObservation;
using choice_receipt::ChoiceOrigin;
using choice_receipt::NativeChoicePath;
using engine::Engine;
using signed_choice::Feature;
using testing::LanguageFolder;

// Comparing bit patterns is stricter than comparing doubles: 0.0 and -0.0 differ here, and a sum
// rounded in another order is caught.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Holds the engine and the graph that the decoders work on. decoder() builds a Decoder for a
// request, find() and pool() pick its retained explanations, and bound_path() turns one into a
// path ready for scoring.
class ChoiceObservations : public ::testing::Test {
 protected:
  ChoiceObservations() : engine_(make_engine()) {}

  // Builds the lexicon so that the inputs have rivals: 们 and 闷 share the reading men, and 狗 (gou)
  // competes with 国 (guo) once two letters are swapped.
  Engine make_engine() {
    Engine engine = Engine::create(folder_.lexicon("zh", {{"中", 20},
                                                          {"国", 15},
                                                          {"中国", 30},
                                                          {"人", 25},
                                                          {"中国人", 12},
                                                          {"我", 50},
                                                          {"们", 10},
                                                          {"闷", 8},
                                                          {"我们", 40},
                                                          {"狗", 30}}));
    EXPECT_TRUE(engine
                    .load_translit(folder_.write("zh_translit.tsv",
                                                 "中\tzhong\n国\tguo\n中国\tzhong'guo\n人\tren\n"
                                                 "中国人\tzhong'guo'ren\n我\two\n们\tmen\n闷\tmen\n"
                                                 "我们\two'men\n狗\tgou\n"))
                    .ok());
    // Learnt weights on words and pairs, so that every program carries a
    // signed part beside its static one.
    signed_choice::SignedChoiceState state;
    // The weights are sums of powers of two, so adding them is exact: 0.375 + 0.0625 is 0.4375
    // with no rounding. A mismatch in a test then comes from the other parts of the score or from
    // the order of additions.
    EXPECT_TRUE(state
                    .commit_local("me", state.frontier(),
                                  {{Feature::word("中国"), 0.375},
                                   {Feature::word("人"), -0.25},
                                   {Feature::pair("中国", "人"), 0.125},
                                   {Feature::pair("我", "中国"), 0.0625},
                                   {Feature::word("们"), 0.5}})
                    .ok());
    // The weights go in before a decoder exists. Scores are computed with them during decoding and
    // replayed with them later, so both sides must see the same state.
    engine.zh_choice_model_mut().signed_state = std::move(state);
    return engine;
  }

  // Leaves the layout at its default; the keypad case sets it afterwards, together with keys
  // converted to that layout.
  ZhAnalysisRequest request(std::string keys, std::vector<std::string> context = {}) const {
    ZhAnalysisRequest made;
    made.keys = std::move(keys);
    made.context = std::move(context);
    made.desired_count = 5;
    return made;
  }

  // The decoder of the request with its first words; decoded unless asked
  // not to be.
  Decoder decoder(const ZhAnalysisRequest& request, bool decode = true) {
    // Each call overwrites graph_, and tests pass graph_ on to product_selection. A test that
    // keeps two decoders at once therefore builds both from the same request.
    graph_ = **engine_.zh_input_graph_controlled(request.keys, request.layout, 0, nullptr);
    auto found = engine_.zh_search_words_controlled(graph_, request.layout, nullptr);
    // The request's context serves both as the text and as its tokens, so each context entry
    // counts as one word and no segmentation takes place.
    auto lm = zh_joint_lm::ProofLm::from_tokens(engine_, request.context, request.context, nullptr);
    auto made =
        Decoder::create(engine_, graph_, request.keys, request.keys.size(), request.layout, false, found->all,
                        found->from_start, query_domain(std::move(*lm), 1), std::nullopt, nullptr);
    // The checks are EXPECT because ASSERT returns without a value and cannot be used in a
    // function that returns a Decoder.
    EXPECT_TRUE(made.ok()) << made.error().message;
    // The first words are scored here even when decode is false. Such a decoder can replay a
    // whole, but not a step that follows another word of the sentence.
    EXPECT_TRUE(made->prepare_firsts(graph_.keys.size(), nullptr).ok());
    if (decode) {
      EXPECT_TRUE(made->ensure_decoded(nullptr).ok());
    }
    return std::move(made).value();
  }

  // Returns the first explanation with this word and swap state. flags is compared with the masked
  // bit, so it must be 0 or the swapped flag itself; other flags of the explanation are ignored.
  // The reference points into the given vector, and a missing word throws because a reference
  // cannot be empty.
  static const Explanation& find(const std::vector<Explanation>& explanations, std::string_view word,
                                 std::uint8_t flags = 0) {
    for (const Explanation& e : explanations)
      if (e.candidate.w == word && (e.flags & zh_realtime::kSwappedFlag) == flags) return e;
    throw std::runtime_error("no explanation " + std::string(word));
  }

  // Makes the path of a retained explanation and ties it to the request, which a path accepts
  // once. Failures throw, so that callers can use the result inside an expression.
  NativeChoicePath bound_path(const Decoder& d, const Explanation& e, const ZhAnalysisRequest& r) const {
    auto path = d.choice_path(e, false);
    if (!path) throw std::runtime_error(path.error().message);
    if (!path->bind_query(r).ok()) throw std::runtime_error("bound twice");
    return std::move(*path);
  }

  // "sentence 中国人" or "whole 中国人", swapped ones marked with a star.
  static std::string label(const Explanation& e) {
    // For the keys zhonggouren, 中国人 needs gou read as guo and becomes "sentence 中国人*", while 中狗人
    // matches the keys as typed and has no star.
    std::string out = std::holds_alternative<WholeOrigin>(e.origin) ? "whole " : "sentence ";
    out += e.candidate.w;
    if (e.flags & zh_realtime::kSwappedFlag) out += '*';
    return out;
  }

  // Sentences come first, then wholes. Observed candidates and the gate's alternate_index follow
  // this same order, so the tests compare by position. The pointers refer into the decoder and
  // must not outlive it.
  static std::vector<const Explanation*> pool(const Decoder& d) {
    std::vector<const Explanation*> out;
    for (const Explanation& e : d.sentences()) out.push_back(&e);
    for (const Explanation& e : d.wholes()) out.push_back(&e);
    return out;
  }

  // The folder is declared before the engine because members are built in this order, and
  // make_engine() writes its files into the folder.
  LanguageFolder folder_;
  Engine engine_;
  pinyin::SylDag graph_;
};

// Sends four kinds of request through selection and observation, then replays each candidate's
// program and compares it with the explanation at the same place in the pool.
TEST_F(ChoiceObservations, ReproduceEveryRetainedScoreBitForBit) {
  struct Case {
    const char* name;
    ZhAnalysisRequest request;
  };
  // keys_of turns the letters into keypad keys, and the layout has to be set as well so that the
  // graph reads them as such.
  ZhAnalysisRequest keypad = request(pinyin::keys_of("zhongguoren", pinyin::kLayoutT9), {"我"});
  keypad.layout = pinyin::kLayoutT9;
  const Case cases[] = {
      {"after a context word", request("zhongguoren", {"我"})},
      {"with swapped readings", request("zhonggouren")},
      {"with single characters", request("women")},
      {"on the keypad", keypad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoder d = decoder(c.request);
    auto selection = d.product_selection(graph_, nullptr);
    ASSERT_TRUE(selection.ok()) << selection.error().message;
    // The selection made by the decoder is handed back in, and the gate record is then expected to
    // repeat its admission, its exclusion of edited readings and whether it had an alternate.
    auto observation = d.training_observation(c.request, *selection, nullptr);
    ASSERT_TRUE(observation.ok()) << observation.error().message;

    EXPECT_EQ(observation->consumed, d.raw_end());
    ASSERT_TRUE(observation->gate);
    EXPECT_EQ(observation->gate->exclude_edited, selection->exclude_edited);
    EXPECT_EQ(observation->gate->admission, selection->admission);
    EXPECT_EQ(observation->gate->alternate_index.has_value(), selection->alternate.has_value());

    const auto retained = pool(d);
    // With fewer than two retained explanations the loop below would prove little, and the equal
    // sizes are needed because both lists are indexed by i.
    ASSERT_GE(retained.size(), 2u);
    ASSERT_EQ(observation->candidates.size(), retained.size());
    for (std::size_t i = 0; i < retained.size(); ++i) {
      const Explanation& e = *retained[i];
      SCOPED_TRACE(label(e));
      const choice_observation::ObservedChoice& observed = observation->candidates[i];
      EXPECT_EQ(observed.path.action.w, e.candidate.w);
      EXPECT_TRUE(observed.path.query_matches(c.request));
      EXPECT_EQ(observed.semantic, observed.path.semantic_identity());
      auto native = observed.program.native(engine_);
      ASSERT_TRUE(native.ok()) << native.error().message;
      // The path value is the score before the terminal operations and matches raw_score; the
      // total includes them and matches rank_score.
      EXPECT_EQ(bits(native->path), bits(e.raw_score));
      EXPECT_EQ(bits(native->total), bits(e.rank_score));

      // Each step follows the word before it, the first the context's last.
      const auto& program = std::get<NativeProgram>(observed.program.value);
      ASSERT_EQ(program.steps.size(), observed.path.arcs.size());
      EXPECT_EQ(program.replace, std::holds_alternative<WholeOrigin>(e.origin));
      // For a path 中国 | 人 after 我 the previous words are 我 and then 中国. With an empty context the
      // first step has no previous word at all, which is not the same as an empty string.
      for (std::size_t k = 0; k < program.steps.size(); ++k) {
        EXPECT_EQ(program.steps[k].word, observed.path.arcs[k].text);
        EXPECT_EQ(program.steps[k].extra_part, observed.path.arcs[k].bonus);
        EXPECT_EQ(program.steps[k].previous,
                  k == 0 ? c.request.context.empty() ? std::nullopt
                                                     : std::optional<std::string>(c.request.context.back())
                         : std::optional<std::string>(observed.path.arcs[k - 1].text));
      }
    }
  }
}

// A whole is one lexicon word covering the input, so its program has a single step and replace
// set. The test rebuilds that step's score by hand.
TEST_F(ChoiceObservations, ScoreAWholeAsItsOneStepWithoutARunningSum) {
  const ZhAnalysisRequest r = request("zhongguo", {"我"});
  Decoder d = decoder(r);
  const Explanation& whole = find(d.wholes(), "中国");
  const NativeChoicePath path = bound_path(d, whole, r);
  auto program = d.choice_score_program(r, path, nullptr);
  ASSERT_TRUE(program.ok()) << program.error().message;
  const auto& native = std::get<NativeProgram>(program->value);
  EXPECT_TRUE(native.replace);
  ASSERT_EQ(native.steps.size(), 1u);
  const choice_observation::Step& step = native.steps[0];
  EXPECT_EQ(step.word, "中国");
  EXPECT_EQ(step.previous, "我");
  // The word's weight and the pair's after 我, then the static base, then
  // the bonus.
  const double learned = 0.375 + 0.0625;
  // The grouping matters: floating-point addition is not associative, so adding the bonus before
  // the static part could change the last bit. The learnt part is 0.4375 here.
  const double raw = (learned + step.model_part) + step.extra_part;
  EXPECT_EQ(bits(raw), bits(path.raw_score));
  // The origin of a whole is an index into the first words, and its raw score is that first word's
  // score unchanged.
  EXPECT_EQ(bits(raw), bits(d.firsts()[std::get<WholeOrigin>(whole.origin).first_index].score));
  auto scored = program->native(engine_);
  ASSERT_TRUE(scored.ok());
  EXPECT_EQ(bits(scored->path), bits(raw));
  EXPECT_EQ(bits(scored->total), bits(whole.rank_score));
}

// Replaying a program never fills in what decoding left out. Paths taken from a decoded decoder
// are scored on a fresh one, which fails at the first thing it lacks.
TEST_F(ChoiceObservations, ReadOnlyWhatTheDecodingPrepared) {
  const ZhAnalysisRequest r = request("zhongguoren");
  Decoder decoded = decoder(r);
  const NativeChoicePath sentence = bound_path(decoded, find(decoded.sentences(), "中国人"), r);
  // The sentence is 中国 | 人, so its second step needs the model after 中国. The whole 中国人 has no such
  // step.
  ASSERT_EQ(sentence.arcs.size(), 2u);
  ASSERT_EQ(sentence.arcs[0].text, "中国");
  const NativeChoicePath whole = bound_path(decoded, find(decoded.wholes(), "中国人"), r);

  // First words were scored after the query's context; nothing after 中国.
  Decoder fresh = decoder(r, false);
  EXPECT_TRUE(fresh.choice_score_program(r, whole, nullptr).ok());
  auto unprimed = fresh.choice_score_program(r, sentence, nullptr);
  ASSERT_FALSE(unprimed.ok());
  EXPECT_EQ(unprimed.error().message, "retained transition has no cached model");

  // A view built without its personal row is not enough either.
  const format::Lexicon& lexicon = engine_.assets().lexicon;
  // Called for its side effect: it leaves a cached model view for the word 中国. The error below
  // therefore moves on from the missing model to the missing personal row.
  ASSERT_TRUE(fresh.domain()
                  .lm.lm()
                  .factor_lower_probability(lexicon.word_id("中国"), *lexicon.word_id("人"), nullptr)
                  .ok());
  auto no_row = fresh.choice_score_program(r, sentence, nullptr);
  ASSERT_FALSE(no_row.ok());
  EXPECT_EQ(no_row.error().message, "retained transition has no personal row");

  // The decoder that did decode has both, so the same path still scores there.
  EXPECT_TRUE(decoded.choice_score_program(r, sentence, nullptr).ok());
}

TEST_F(ChoiceObservations, TakeTheCharacterMarginOnlyFromSentencesSpellingNoWholeWord) {
  const ZhAnalysisRequest r = request("zhongguo");
  Decoder d = decoder(r);
  // Fixes the premise of the cases: 中国 is the one whole word here, so 中狗 spells none.
  ASSERT_EQ(d.complete_score()->set(1), (std::set<std::string, std::less<>>{"中国"}));
  struct Case {
    const char* word;
    std::uint8_t swapped;
    bool margin;
  };
  const Case cases[] = {
      {"中狗", 1, true},   // single characters, not a whole word of the input
      {"中国", 0, false},  // single characters spelling the whole word
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const Explanation& sentence = find(d.sentences(), c.word, c.swapped);
    auto terminal = d.choice_terminal_score(r, bound_path(d, sentence, r), nullptr);
    ASSERT_TRUE(terminal.ok()) << terminal.error().message;
    const auto operations = terminal->operations();
    // The margin is an extra operation between the two that both cases have. 中狗 gets three
    // operations, the second subtracting 1.8; 中国 gets two.
    ASSERT_EQ(operations.size(), c.margin ? 3u : 2u);
    EXPECT_FALSE(operations.front().subtract);
    if (c.margin) {
      EXPECT_TRUE(operations[1].subtract);
      EXPECT_EQ(operations[1].amount, 1.8);
    }
    // Running the operations on the raw score must land exactly on the rank score the decoder
    // stored.
    auto rank = terminal->native(sentence.raw_score);
    ASSERT_TRUE(rank.ok());
    EXPECT_EQ(bits(*rank), bits(sentence.rank_score));
  }
}

TEST_F(ChoiceObservations, AdmitWhatTheGateLetsCompete) {
  const ZhAnalysisRequest r = request("zhonggouren");
  Decoder d = decoder(r);
  std::vector<std::string> labels;
  for (const Explanation* e : pool(d)) labels.push_back(label(*e));
  // The cases below list their booleans in this order, so a change in the pool has to stop the
  // test here.
  ASSERT_EQ(labels, (std::vector<std::string>{"sentence 中国人*", "sentence 中狗人", "whole 中国人*"}));
  // pool() returns a temporary list, but its pointers lead to explanations owned by d, so the
  // reference stays valid.
  const Explanation& swapped_sentence = *pool(d)[0];

  struct Case {
    const char* name;
    std::uint8_t admission;
    bool exclude_edited;
    bool alternate;
    std::vector<bool> admitted;
  };
  // Admission 0 lets in unswapped candidates, 1 swapped ones and 2 both; exclude_edited then
  // removes the starred ones. The gate's alternate competes regardless. In the last case the
  // sentence 中国人* returns as the alternate, while the whole 中国人*, with the same text, stays out.
  const Case cases[] = {
      {"unswapped only", 0, false, false, {false, true, false}},
      {"unswapped and the gate's alternate", 0, false, true, {true, true, false}},
      {"swapped only", 1, false, false, {true, false, true}},
      {"any", 2, false, false, {true, true, true}},
      {"any unedited", 2, true, false, {false, true, false}},
      {"unedited and the gate's alternate", 2, true, true, {true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProductSelection selection;
    selection.admission = c.admission;
    selection.exclude_edited = c.exclude_edited;
    if (c.alternate) selection.alternate = swapped_sentence;
    auto observation = d.training_observation(r, selection, nullptr);
    ASSERT_TRUE(observation.ok()) << observation.error().message;
    std::vector<bool> admitted;
    for (const auto& observed : observation->candidates) admitted.push_back(observed.comparable);
    EXPECT_EQ(admitted, c.admitted);
    ASSERT_TRUE(observation->gate);
    EXPECT_EQ(observation->gate->admission, c.admission);
    EXPECT_EQ(observation->gate->exclude_edited, c.exclude_edited);
    if (c.alternate) {
      // The alternate is the first entry of the pool, so its index is 0; a present index of 0 must
      // not be confused with no index.
      EXPECT_EQ(observation->gate->alternate_index, 0u);
      EXPECT_EQ(observation->gate->alternate_identity,
                bound_path(d, swapped_sentence, r).semantic_identity());
    } else {
      EXPECT_FALSE(observation->gate->alternate_index);
      EXPECT_FALSE(observation->gate->alternate_identity);
    }
  }
}

// Runs through the errors one by one. The step that changes the engine's weights comes last,
// because no observation on this decoder succeeds after it.
TEST_F(ChoiceObservations, FailWhereTheDecoderCannotAccountForAScore) {
  const ZhAnalysisRequest r = request("zhonggouren");
  Decoder d = decoder(r);
  ASSERT_FALSE(d.partials().empty());

  ProductSelection stray;
  // The alternate keeps the word and flags of a real whole, and just its origin is changed.
  // Matching text is not enough to find it in the pool.
  stray.alternate = find(d.wholes(), "中国人", 1);
  stray.alternate->origin = WholeOrigin{d.partials().front().first_index};  // a first word, never a whole
  auto missing = d.training_observation(r, stray, nullptr);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message, "gate suggestion missing from retained pool");

  NativeChoicePath armless = bound_path(d, find(d.wholes(), "中国人", 1), r);
  // Without its arc the path still claims to be a whole, and scoring refuses it instead of
  // treating it as an empty sum.
  armless.arcs.clear();
  auto terminal = d.choice_terminal_score(r, armless, nullptr);
  ASSERT_FALSE(terminal.ok());
  EXPECT_EQ(terminal.error().message, "whole score requires one arc");

  ImeQueryToken token;
  // The token is cancelled before the calls, so they return an error and no partial observation.
  token.cancel();
  auto cancelled = d.training_observation(r, ProductSelection{}, &token);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error().message, "cancelled");
  auto program = d.choice_score_program(r, bound_path(d, find(d.sentences(), "中狗人"), r), &token);
  ASSERT_FALSE(program.ok());
  EXPECT_EQ(program.error().message, "cancelled");

  // Weights learnt after the decoding no longer give its scores back.
  signed_choice::SignedChoiceState& state = engine_.zh_choice_model_mut().signed_state;
  // 狗 is one of the words in 中狗人, so its new weight of 1.0 changes the replayed sum while the
  // stored raw score stays the same. The observation fails as a whole instead of returning a
  // candidate with a wrong score.
  ASSERT_TRUE(
      state.commit_local("me", state.frontier(), {{Feature::word("中狗人"), 1.0}, {Feature::word("狗"), 1.0}})
          .ok());
  auto stale = d.training_observation(r, ProductSelection{}, nullptr);
  ASSERT_FALSE(stale.ok());
  EXPECT_EQ(stale.error().message, "retained path native score decomposition mismatch");
}

}  // namespace
}  // namespace ime::realtime_product
