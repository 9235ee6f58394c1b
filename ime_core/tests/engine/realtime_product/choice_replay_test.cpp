// The decoder's choice side over a small Chinese folder: receipts of page
// rows replayed under the engine as it is now, whole words chosen by text
// and reading, and the observations that choice learning asks for.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "chinese/pinyin/keys.h"
#include "engine/engine/engine_fixture.h"
#include "engine/realtime_product/analysis_page.h"
#include "engine/realtime_product/choice_replay.h"
#include "engine/realtime_product/decoder.h"
#include "engine/realtime_product/training_analysis.h"
#include "learning/choice_observation/observed_choice.h"

namespace ime::realtime_product {
namespace {

using choice_receipt::ChoiceOrigin;
using choice_receipt::NativeChoicePath;
using engine::Engine;
using signed_choice::Feature;
using testing::LanguageFolder;

// Scores are compared through their bit patterns, so a difference in the last place fails a test.
// Plain equality would also let 0.0 pass for -0.0, which this does not.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Joins the arcs' JSON payloads in path order, one to a line, so that a single string comparison
// catches a changed, missing, added or reordered arc and prints the whole path when it fails.
std::string arc_payloads(const NativeChoicePath& path) {
  std::string out;
  for (const proof_search::Arc& arc : path.arcs) out += arc.payload_json() + '\n';
  return out;
}

// The words the tests leave out matter as much as those listed. 中狗 is absent, so it can only come
// from a user word. 我是 is absent, so its row has to be a sentence of two words. 一 is absent, so a
// test can add it and move the ids.
const std::vector<tolv::tools::WordValue> kWords = {
    {"中", 20}, {"国", 15}, {"中国", 30}, {"人", 25}, {"中国人", 12}, {"我", 50},
    {"们", 10}, {"闷", 8},  {"我们", 40}, {"是", 60}, {"狗", 30},
};
// Each row is a text, a tab and a reading with its syllables split by apostrophes; a reading that
// begins with a semicolon lists the word's initials. Here 中国人 and 中国 have such rows, which the
// requests typed as zgr draw on, and 我们 has none.
constexpr const char* kTranslit =
    "中\tzhong\n国\tguo\n中国\tzhong'guo\n人\tren\n中国人\tzhong'guo'ren\n中国人\t;zgr\n中国\t;zg\n"
    "我\two\n们\tmen\n闷\tmen\n我们\two'men\n是\tshi\n狗\tgou\n";

class ChoiceReplay : public ::testing::Test {
 protected:
  // The engine is built from files that make_engine writes into folder_, so folder_ has to be
  // constructed first. The order of the member declarations below decides that, not this
  // initialiser.
  ChoiceReplay() : engine_(make_engine(kWords)) {}

  // An engine over the words, with learnt weights so that every score has a
  // signed part, and the simplified-to-traditional table.
  Engine make_engine(std::vector<tolv::tools::WordValue> words) {
    Engine engine = Engine::create(folder_.lexicon("zh", std::move(words)));
    EXPECT_TRUE(engine.load_translit(folder_.write("zh_translit.tsv", kTranslit)).ok());
    EXPECT_TRUE(engine.load_zh_s2t(folder_.write("zh_s2t.tsv", "国\t國\n们\t們\n")).ok());
    signed_choice::SignedChoiceState state;
    // The weights have both signs and cover single words as well as pairs, so a replay that
    // dropped or doubled one kind of term would change some score. All of them are exact binary
    // fractions, for example 0.375 is 3/8.
    EXPECT_TRUE(state
                    .commit_local("me", state.frontier(),
                                  {{Feature::word("中国"), 0.375},
                                   {Feature::word("人"), -0.25},
                                   {Feature::pair("中国", "人"), 0.125},
                                   {Feature::pair("我", "中国"), 0.0625},
                                   {Feature::word("们"), 0.5}})
                    .ok());
    // The weights go into this engine's own choice model. An engine made directly with
    // Engine::create, as some tests below do, lacks them, and its scores cannot be expected to
    // match those of engine_.
    engine.zh_choice_model_mut().signed_state = std::move(state);
    return engine;
  }

  // Callers write the keys as letters for every layout. On the full keyboard they pass unchanged,
  // and for another layout keys_of turns them into that layout's keys. Setting layout on a
  // finished request skips this conversion and leaves the letters in place.
  static ZhAnalysisRequest request(std::string keys, std::vector<std::string> context = {},
                                   std::uint32_t layout = pinyin::kLayoutFull) {
    ZhAnalysisRequest made;
    made.keys = layout == pinyin::kLayoutFull ? std::move(keys) : pinyin::keys_of(keys, layout);
    made.context = std::move(context);
    made.layout = layout;
    made.desired_count = 20;
    return made;
  }

  // Throws instead of asserting, because the fatal assertions of GoogleTest return without a value
  // and cannot be used in a function that returns one. The exception fails the running test and
  // names the keys.
  ZhAnalysisPage page(const Engine& engine, const ZhAnalysisRequest& request) {
    auto analysed = engine.zh_analyze_realtime_controlled(request, nullptr);
    if (!analysed) throw std::runtime_error(request.keys + ": " + analysed.error().message);
    return std::move(*analysed);
  }

  // The receipt of the page row showing the text.
  NativeChoicePath row_path(const Engine& engine, const ZhAnalysisRequest& request, std::string_view text) {
    // Candidates and paths run in parallel, and an entry of paths may be empty. A row that shows
    // the text but has no receipt is passed over, and the first one with a receipt is returned as
    // a copy, since the page dies with this call.
    const ZhAnalysisPage shown = page(engine, request);
    for (std::size_t i = 0; i < shown.candidates.size(); ++i)
      if (shown.candidates[i].w == text && shown.paths[i]) return *shown.paths[i];
    throw std::runtime_error("no receipt for " + std::string(text));
  }

  // Replays under the fixture's engine_ only. Success comes back as the word "replayed", so a test
  // that expects a refusal fails with a readable text when the receipt is accepted after all.
  std::string replay_error(const ZhAnalysisRequest& request, const NativeChoicePath& path) {
    auto replayed = engine_.zh_choice_replay_path(request, path, nullptr);
    return replayed ? "replayed" : replayed.error().message;
  }

  // Must stay declared before engine_, because members are constructed in declaration order and
  // the engine's constructor call already writes into this folder.
  LanguageFolder folder_;
  Engine engine_;
};

// Every decoded row of a page comes back from its replay with the arcs, the
// identity and both scores the page gave it; a partial row never does.
TEST_F(ChoiceReplay, ReplaysEveryRowOfAPageAsThePageShowedIt) {
  struct Case {
    const char* name;
    ZhAnalysisRequest request;
  };
  ZhAnalysisRequest traditional = request("zhongguoren");
  traditional.traditional = true;
  ZhAnalysisRequest traditional_initials = request("zgr");
  traditional_initials.traditional = true;
  ZhAnalysisRequest characters = request("zhong");
  characters.characters_only = 1;
  const Case cases[] = {
      {"a sentence and its words", request("zhongguoren")},
      {"after a context word", request("zhongguoren", {"我"})},
      {"with swapped readings", request("zhonggouren")},
      {"with single characters", request("women")},
      {"typed as initials", request("zgr")},
      {"on the keypad", request("zhongguoren", {}, pinyin::kLayoutT9)},
      {"in traditional characters", traditional},
      {"typed as initials, in traditional characters", traditional_initials},
      {"characters only", characters},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ZhAnalysisPage shown = page(engine_, c.request);
    // Counts the rows that really came back. Without it, a page that had no receipts, or only
    // partial ones, would run through the loop and pass without comparing anything.
    std::size_t replayed_rows = 0;
    for (std::size_t i = 0; i < shown.paths.size(); ++i) {
      if (!shown.paths[i]) continue;
      const NativeChoicePath& path = *shown.paths[i];
      SCOPED_TRACE(shown.candidates[i].w);
      auto replayed = engine_.zh_choice_replay_path(c.request, path, nullptr);
      // A partial row uses up only part of the keys, so its receipt cannot stand for the whole
      // query. The refusal is checked by its message, so a failure for some other reason does not
      // count as the right one.
      if (path.origin == ChoiceOrigin::kPartial) {
        ASSERT_FALSE(replayed.ok());
        EXPECT_EQ(replayed.error().message, "choice replay requires a frozen full-consumption path");
        continue;
      }
      ASSERT_TRUE(replayed.ok()) << replayed.error().message;
      ++replayed_rows;
      EXPECT_EQ(replayed->identity(), path.identity());
      EXPECT_EQ(replayed->identity_json(), path.identity_json());
      EXPECT_EQ(arc_payloads(*replayed), arc_payloads(path));
      // Both scores are compared to the bit, so the replay has to reach the same sums by the same
      // roundings. A result that is merely close is a failure.
      EXPECT_EQ(bits(replayed->raw_score), bits(path.raw_score));
      EXPECT_EQ(bits(replayed->rank_score), bits(path.rank_score));
      EXPECT_EQ(replayed->context_word, path.context_word);
    }
    EXPECT_GE(replayed_rows, 1u);
  }
}

TEST_F(ChoiceReplay, RefusesReceiptsOfAnotherQueryOrAlteredOnes) {
  const ZhAnalysisRequest typed = request("zhongguoren", {"我"});
  const NativeChoicePath sentence = row_path(engine_, typed, "中国人");
  ASSERT_EQ(sentence.origin, ChoiceOrigin::kWhole);

  // Each variant changes one field of the same request, so every refusal can be put down to that
  // field: the context, the layout, the traditional flag or the fuzzy mask. The keypad variant
  // keeps the letter keys, so its layout alone differs.
  ZhAnalysisRequest other_context = typed;
  other_context.context = {"是"};
  ZhAnalysisRequest keypad = typed;
  keypad.layout = pinyin::kLayoutT9;
  ZhAnalysisRequest traditional = typed;
  traditional.traditional = true;
  ZhAnalysisRequest fuzzy = typed;
  fuzzy.fuzzy_mask = 1;
  for (const ZhAnalysisRequest* other : {&other_context, &keypad, &traditional, &fuzzy})
    EXPECT_EQ(replay_error(*other, sentence), "frozen choice path belongs to a different query");
  // Longer keys are refused before anything is decoded: the longer keys
  // here decode nothing at all.
  EXPECT_EQ(replay_error(request("zhongguorenqqq", {"我"}), sentence),
            "frozen choice path belongs to a different query");

  (void)sentence.identity();  // read once, so that a later change shows
  NativeChoicePath altered = sentence;
  // Changes the shown text and nothing else. The receipt is still bound to the right query, so the
  // refusal comes from the identity and not from the query check.
  altered.action.w = "中國人";
  EXPECT_EQ(replay_error(typed, altered), "frozen choice path identity was changed");
  NativeChoicePath unbound = sentence;
  // A receipt with no query at all is reported as a changed identity, not as one of a different
  // query.
  unbound.query.reset();
  EXPECT_EQ(replay_error(typed, unbound), "frozen choice path identity was changed");
}

// Receipts made by hand from a page's, bound to the query, whose shape no
// page gives.
TEST_F(ChoiceReplay, RefusesReceiptsWhoseShapeDoesNotFitTheirOrigin) {
  // 我是 is no word of the folder, so the row can only be a sentence, with one arc for 我 and one for
  // 是. That gives a receipt that can be cut down to one arc below.
  const ZhAnalysisRequest typed = request("woshi");
  const NativeChoicePath sentence = row_path(engine_, typed, "我是");
  ASSERT_EQ(sentence.origin, ChoiceOrigin::kSentence);
  ASSERT_EQ(sentence.arcs.size(), 2u);

  // Keeps the first arc_count arcs of the sentence, at most two, together with their traces, and
  // relabels them with the given origin. The action and the scores stay those of the full
  // sentence, so a receipt of one arc still claims to show 我是.
  const auto remade = [&](ChoiceOrigin origin, bool characters_only, std::size_t arc_count) {
    std::vector<proof_search::Arc> arcs(sentence.arcs.begin(),
                                        sentence.arcs.begin() + static_cast<std::ptrdiff_t>(arc_count));
    std::vector<NativeChoicePath::PieceTrace> traces;
    for (std::size_t i = 0; i < arc_count; ++i) {
      std::vector<zh_composition::InputPiece> pieces;
      for (const auto& piece : *sentence.input_traces[i]) pieces.push_back(piece.query_piece());
      traces.push_back(std::make_shared<const std::vector<zh_composition::InputPiece>>(std::move(pieces)));
    }
    NativeChoicePath made =
        NativeChoicePath::create(sentence.action, origin, characters_only, std::move(arcs), traces,
                                 sentence.raw_score, sentence.rank_score, std::nullopt);
    // The binding has to succeed, since a receipt without a query is already refused for its
    // identity and the shape would never be looked at. A nonfatal check is used because the lambda
    // returns a value.
    EXPECT_TRUE(made.bind_query(typed).ok());
    return made;
  };
  struct Case {
    const char* name;
    NativeChoicePath path;
    const char* error;
  };
  // The first three cases break the rule that joins origin and arcs: a sentence needs more than
  // one arc, a whole exactly one, and a characters-only query has no sentences. The last has the
  // arc count of a whole, but its single arc covers 我 and leaves the keys of 是 unread.
  const Case cases[] = {
      {"a sentence of one arc", remade(ChoiceOrigin::kSentence, false, 1),
       "choice replay origin does not match its native path"},
      {"a whole of two arcs", remade(ChoiceOrigin::kWhole, false, 2),
       "choice replay origin does not match its native path"},
      {"a sentence of a characters-only query", remade(ChoiceOrigin::kSentence, true, 2),
       "choice replay origin does not match its native path"},
      {"a partial word", remade(ChoiceOrigin::kPartial, false, 2),
       "choice replay requires a frozen full-consumption path"},
      {"arcs that do not show the row", remade(ChoiceOrigin::kWhole, false, 1),
       "frozen choice path does not consume the original query"},
  };
  for (const Case& c : cases) EXPECT_EQ(replay_error(typed, c.path), c.error) << c.name;

  ZhAnalysisRequest characters = request("zhongguo");
  characters.characters_only = 1;
  // The receipt comes from the ordinary query and is then bound to the characters-only one. It has
  // a single arc and the right keys, so what is left to refuse is its text of two characters.
  const NativeChoicePath two_characters = row_path(engine_, request("zhongguo"), "中国");
  NativeChoicePath as_characters = NativeChoicePath::create(two_characters.action, ChoiceOrigin::kWhole, true,
                                                            two_characters.arcs, {}, 0.0, 0.0, std::nullopt);
  as_characters.input_traces = two_characters.input_traces;
  ASSERT_TRUE(as_characters.bind_query(characters).ok());
  EXPECT_EQ(replay_error(characters, as_characters), "choice replay origin does not match its native path");
}

// A receipt shown before the engine changed: a word that moved in the
// lexicon is found again under its new id; a word or reading that is gone
// refuses the receipt.
TEST_F(ChoiceReplay, FindsWordsAgainInAChangedEngineOrRefuses) {
  const ZhAnalysisRequest typed = request("zhongguoren");
  const NativeChoicePath shown = row_path(engine_, typed, "中国人");

  std::vector<tolv::tools::WordValue> more = kWords;
  more.push_back({"一", 5});  // sorts before every word of the path
  LanguageFolder other_folder;
  // This engine has neither the learnt weights nor the traditional table of the fixture, so the
  // test compares the identity and the word ids and leaves the scores alone.
  Engine moved = Engine::create(other_folder.lexicon("zh", more));
  ASSERT_TRUE(
      moved.load_translit(other_folder.write("zh_translit.tsv", std::string(kTranslit) + "一\tyi\n")).ok());
  auto again = moved.zh_choice_replay_path(typed, shown, nullptr);
  ASSERT_TRUE(again.ok()) << again.error().message;
  EXPECT_EQ(again->identity(), shown.identity());
  // The old receipt carries the id of the old lexicon. The replay has to look the word up by its
  // text and put the new id in the arc, otherwise the arc would point at a neighbouring word.
  EXPECT_EQ(again->arcs.front().word, *moved.assets().lexicon.word_id("中国人"));
  EXPECT_NE(again->arcs.front().word, shown.arcs.front().word);

  LanguageFolder bare_folder;
  Engine without = Engine::create(bare_folder.lexicon("zh", kWords));
  // The lexicon still holds 中国人, but its only reading here has a fourth syllable. The word alone
  // is therefore not enough: the reading zhong'guo'ren that the receipt was made with has to exist
  // too.
  ASSERT_TRUE(without.load_translit(bare_folder.write("zh_translit.tsv", "中国人\tzhong'guo'ren'x\n")).ok());
  auto gone = without.zh_choice_replay_path(typed, shown, nullptr);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().message, "frozen choice lexical source or reading no longer exists");
}

TEST_F(ChoiceReplay, AUserWordWhoseReadingWasRemovedIsNoLongerThere) {
  // The word is taught to an engine of its own, so engine_ stays without it.
  Engine learnt = make_engine(kWords);
  ASSERT_TRUE(learnt.zh_learn_word_volatile("中狗", "zhong'gou", true, 1.0));
  const ZhAnalysisRequest typed = request("zhonggou");
  const NativeChoicePath shown = row_path(learnt, typed, "中狗");
  // An arc that rests on a user word carries this bit in its word field. The check makes sure that
  // the receipt depends on the user's word, which is what the removal below takes away.
  ASSERT_NE(shown.arcs.front().word & zh_lattice::kUserWordBit, 0u);
  auto replayed = learnt.zh_choice_replay_path(typed, shown, nullptr);
  ASSERT_TRUE(replayed.ok()) << replayed.error().message;
  EXPECT_EQ(bits(replayed->rank_score), bits(shown.rank_score));

  auto* runtime_words = &learnt.runtime_mut().zh_words;
  // The same receipt was replayed a moment ago, so the refusal that follows can only come from
  // this removal.
  ASSERT_TRUE(runtime_words->remove("中狗"));
  auto gone = learnt.zh_choice_replay_path(typed, shown, nullptr);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().message, "frozen choice lexical source or reading no longer exists");
}

TEST_F(ChoiceReplay, FiredTokenCancelsTheReplay) {
  const ZhAnalysisRequest typed = request("zhongguoren");
  const NativeChoicePath shown = row_path(engine_, typed, "中国人");
  ImeQueryToken token;
  token.cancel();
  // The receipt was made without a token, and the token is cancelled before the replay starts. The
  // replay must report the cancellation as an error and not hand back a path.
  auto replayed = engine_.zh_choice_replay_path(typed, shown, &token);
  ASSERT_FALSE(replayed.ok());
  EXPECT_EQ(replayed.error().message, "cancelled");
}

TEST_F(ChoiceReplay, TheReplayDecoderScoresFirstWordsButDecodesNothing) {
  // Only the first words are scored here. The whole words are therefore filled in, while the
  // decoded result is absent and the sentences are empty. Later code that needs transitions
  // between words has to run them itself.
  auto decoder = engine_.choice_replay_decoder(request("zhongguoren"), nullptr);
  ASSERT_TRUE(decoder.ok()) << decoder.error().message;
  EXPECT_FALSE(decoder->decoded().has_value());
  EXPECT_TRUE(decoder->sentences().empty());
  EXPECT_FALSE(decoder->wholes().empty());

  struct Case {
    ZhAnalysisRequest request;
    const char* error;
  };
  // Empty keys have a message of their own. Keys that are present but spell nothing, such as a
  // digit on the full keyboard or separators alone, fail one step later, when no input graph can
  // be built.
  const Case cases[] = {
      {request(""), "choice replay requires nonempty Chinese input"},
      {request("zhong1"), "choice replay has no legal input graph"},
      {request("'''"), "choice replay has no legal input graph"},
  };
  for (const Case& c : cases) {
    auto refused = engine_.choice_replay_decoder(c.request, nullptr);
    ASSERT_FALSE(refused.ok()) << c.request.keys;
    EXPECT_EQ(refused.error().message, c.error) << c.request.keys;
  }
}

TEST_F(ChoiceReplay, AWholeWordByTextAndReadingIsThePagesOwnRow) {
  const ZhAnalysisRequest typed = request("zhongguo", {"我"});
  const NativeChoicePath shown = row_path(engine_, typed, "中国");
  // Builds the receipt from the text and reading without going through a page. Equal identity and
  // rank score show that both ways lead to the same row, and the replay below shows that a receipt
  // made this way is accepted like any other.
  auto whole = engine_.zh_choice_registered_whole(typed, "中国", "zhong'guo", nullptr);
  ASSERT_TRUE(whole.ok()) << whole.error().message;
  EXPECT_EQ(whole->origin, ChoiceOrigin::kWhole);
  EXPECT_EQ(whole->identity(), shown.identity());
  EXPECT_EQ(bits(whole->rank_score), bits(shown.rank_score));
  auto replayed = engine_.zh_choice_replay_path(typed, *whole, nullptr);
  ASSERT_TRUE(replayed.ok()) << replayed.error().message;
  EXPECT_EQ(bits(replayed->raw_score), bits(whole->raw_score));

  // A word the user registered gets a receipt of its user word.
  Engine learnt = make_engine(kWords);
  ASSERT_TRUE(learnt.zh_learn_word_volatile("中狗", "zhong'gou", true, 1.0));
  auto registered = learnt.zh_choice_registered_whole(request("zhonggou"), "中狗", "zhong'gou", nullptr);
  ASSERT_TRUE(registered.ok()) << registered.error().message;
  EXPECT_NE(registered->arcs.front().word & zh_lattice::kUserWordBit, 0u);
}

TEST_F(ChoiceReplay, AWholeWordWithoutSupportOrPathIsRefused) {
  ZhAnalysisRequest characters = request("zhongguo");
  characters.characters_only = 1;
  struct Case {
    const char* name;
    ZhAnalysisRequest request;
    const char* text;
    const char* reading;
    const char* error;
  };
  // Each case fails at a different condition. 中国 is listed under zhong'guo and not under
  // zhong'gou, so the second case has the word without the reading. In the fourth, word and
  // reading are both supported, but 中国 ends after zhongguo and leaves ren unread.
  const Case cases[] = {
      {"neither a user word nor in the lexicon", request("zhonggou"), "中狗", "zhong'gou",
       "choice whole word and reading have no registered or static support"},
      {"a lexicon word under another reading", request("zhongguo"), "中国", "zhong'gou",
       "choice whole word and reading have no registered or static support"},
      {"two characters when characters are asked", characters, "中国", "zhong'guo",
       "character-only choice requires a single character"},
      {"keys that run past the word", request("zhongguoren"), "中国", "zhong'guo",
       "registered whole word has no legal path under the original query"},
      {"no keys", request(""), "中国", "zhong'guo", "choice replay requires nonempty Chinese input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto refused = engine_.zh_choice_registered_whole(c.request, c.text, c.reading, nullptr);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, c.error);
  }
}

// The fixed observation of every replayable row: its program evaluated
// under the engine's weights gives the replayed scores back to the bit, and
// it is never admitted.
TEST_F(ChoiceReplay, ObservesAProvedRowWithAProgramThatGivesItsScoresBack) {
  for (const ZhAnalysisRequest& typed :
       {request("zhongguoren", {"我"}), request("women"), request("zhongguoren", {}, pinyin::kLayoutT9)}) {
    SCOPED_TRACE(typed.keys);
    const ZhAnalysisPage shown = page(engine_, typed);
    for (std::size_t i = 0; i < shown.paths.size(); ++i) {
      // Rows without a receipt and partial rows are skipped, since the replay accepts only a path
      // that consumes the full keys.
      if (!shown.paths[i] || shown.paths[i]->origin == ChoiceOrigin::kPartial) continue;
      SCOPED_TRACE(shown.candidates[i].w);
      auto observed = engine_.zh_choice_observe_fixed(typed, *shown.paths[i], nullptr);
      ASSERT_TRUE(observed.ok()) << observed.error().message;
      EXPECT_FALSE(observed->comparable);
      EXPECT_EQ(observed->semantic, observed->path.semantic_identity());
      // The program is evaluated afresh with the engine's weights. Its path part has to equal the
      // raw score and its total the rank score, so a term missing from the program shows up as a
      // difference in bits.
      auto native = observed->program.native(engine_);
      ASSERT_TRUE(native.ok());
      EXPECT_EQ(bits(native->path), bits(shown.paths[i]->raw_score));
      EXPECT_EQ(bits(native->total), bits(shown.paths[i]->rank_score));
      const auto& program = std::get<choice_observation::NativeProgram>(observed->program.value);
      // The program has one step for each arc, so a row of one word has one step and a sentence of
      // three words has three.
      EXPECT_EQ(program.steps.size(), shown.paths[i]->arcs.size());
    }
  }
}

TEST_F(ChoiceReplay, ObservesACharactersOnlyRowAsAnOrdinaryOne) {
  ZhAnalysisRequest characters = request("zhong");
  characters.characters_only = 1;
  const NativeChoicePath shown = row_path(engine_, characters, "中");
  ASSERT_TRUE(shown.characters_only);

  // The receipt belongs to exactly this query and is refused all the same: a fixed observation is
  // made for ordinary queries only.
  auto refused = engine_.zh_choice_observe_fixed(characters, shown, nullptr);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "fixed choice scoring requires the ordinary query");

  ZhAnalysisRequest ordinary = characters;
  // The same receipt is accepted once the query is an ordinary one, although the receipt itself is
  // still marked as characters-only. The observed path comes back with that mark cleared.
  ordinary.characters_only = 0;
  auto observed = engine_.zh_choice_observe_fixed(ordinary, shown, nullptr);
  ASSERT_TRUE(observed.ok()) << observed.error().message;
  EXPECT_FALSE(observed->path.characters_only);
  // As an ordinary whole word it gets the terminal terms a characters-only
  // row goes without.
  const NativeChoicePath ordinary_row = row_path(engine_, ordinary, "中");
  EXPECT_EQ(bits(observed->path.rank_score), bits(ordinary_row.rank_score));
}

// The replay decoder decodes nothing: a score program read from it before
// the path's own transitions have run finds no model for its second word.
TEST_F(ChoiceReplay, AScoreProgramNeedsThePathsTransitionsPrepared) {
  const ZhAnalysisRequest typed = request("woshi");
  const NativeChoicePath sentence = row_path(engine_, typed, "我是");
  auto decoder = engine_.choice_replay_decoder(typed, nullptr);
  ASSERT_TRUE(decoder.ok());
  auto unprimed = decoder->choice_score_program(typed, sentence, nullptr);
  ASSERT_FALSE(unprimed.ok());
  EXPECT_EQ(unprimed.error().message, "retained transition has no cached model");

  // Running the arcs caches the model for the transition from 我 to 是, which the score program then
  // reads. The call has to come before the second choice_score_program, and on the way it gives
  // the raw score of the path back.
  auto score = replayed_path_score(*decoder, sentence.arcs, sentence.origin, nullptr);
  ASSERT_TRUE(score.ok()) << score.error().message;
  EXPECT_EQ(bits(*score), bits(sentence.raw_score));
  auto primed = decoder->choice_score_program(typed, sentence, nullptr);
  ASSERT_TRUE(primed.ok()) << primed.error().message;
}

TEST_F(ChoiceReplay, TrainingRequestsGiveThePageAndItsObservation) {
  const ZhAnalysisRequest typed = request("zhongguoren", {"我"});
  auto observed = engine_.zh_choice_observe(typed, nullptr);
  ASSERT_TRUE(observed.ok()) << observed.error().message;
  const ZhAnalysisPage shown = page(engine_, typed);
  // Fatal on purpose: the loop below indexes both lists with one counter and would run past the
  // shorter one.
  ASSERT_EQ(observed->page.candidates.size(), shown.candidates.size());
  for (std::size_t i = 0; i < shown.candidates.size(); ++i)
    EXPECT_EQ(observed->page.candidates[i].w, shown.candidates[i].w);
  ASSERT_TRUE(observed->observation);
  EXPECT_FALSE(observed->observation->candidates.empty());

  // A word typed as initials and shown in traditional characters is scored
  // as the word the lexicon holds, so its program gives its score back.
  ZhAnalysisRequest traditional = request("zgr");
  traditional.traditional = true;
  auto shown_traditional = engine_.zh_choice_observe(traditional, nullptr);
  ASSERT_TRUE(shown_traditional.ok()) << shown_traditional.error().message;
  // The lexicon holds 中国人, and the table 国 to 國 gives the shown form. Only the text shown to the
  // user is converted.
  EXPECT_EQ(shown_traditional->page.candidates.front().w, "中國人");

  // Keys nothing decodes give their composition and no observation.
  auto nothing = engine_.zh_choice_observe(request("'''"), nullptr);
  ASSERT_TRUE(nothing.ok()) << nothing.error().message;
  // Input that decodes to nothing is not an error. The call succeeds and the observation is simply
  // empty, so callers have to test for it before use.
  EXPECT_FALSE(nothing->observation);

  ZhAnalysisRequest characters = typed;
  characters.characters_only = 1;
  auto refused = engine_.zh_choice_observe(characters, nullptr);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "training requires ordinary final-candidate query");
}

}  // namespace
}  // namespace ime::realtime_product
