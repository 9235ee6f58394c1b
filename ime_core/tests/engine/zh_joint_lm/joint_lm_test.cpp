/*
 * Checks how the Chinese language model scores a word after a context: model probability, then
 * personal evidence, then the logarithm with a floor, then the signed word and pair weights. The
 * context is normalised and prepared once, and words are then scored against it singly, in a
 * rectangle or through the transition interface, with equal bits expected from each route. Other
 * tests cover which words depend on the previous word, the lower probability without personal
 * evidence, and refused or cancelled calls. The fixture shares one engine; a personal model is
 * attached before the ProofLm that should use it is made.
 */
#include "engine/zh_joint_lm/joint_lm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "certified/proof_numeric/log_score.h"
#include "certified/proof_numeric/outward.h"
#include "engine/engine/engine_fixture.h"
#include "engine/engine/scoring_lexicons.h"
#include "user/signed_choice/feature.h"

namespace ime::zh_joint_lm {
namespace {

using engine::Engine;
using proof_search::TransitionContext;
using signed_choice::Feature;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::LanguageFolder;
using Tokens = std::vector<std::string>;

// Joins the previous and the next word in the key of a personal pair count, as in 是, separator,
// 中国.
const std::string kSep = "\x1F";

// Equality of bits shows that two routes add the same numbers in the same order, which a tolerance
// would hide.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Covers both sides of the range check: small probabilities are raised to the floor, while
// negative and non-finite ones are errors.
TEST(StaticBase, FloorsAtOneInATrillionAndRefusesBadProbabilities) {
  // The floor is the natural logarithm of 1e-12, taken with the same function as the scores so
  // that the bits can match.
  const double floor = *proof_numeric::log_score(1e-12);
  struct Case {
    const char* name;
    double p;
    std::optional<double> score;
    const char* error;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Negative zero compares equal to zero and gets the floor, whereas -1e-300 is refused however
  // close to zero it is. Infinity and not-a-number share one error.
  const Case cases[] = {
      {"zero", 0.0, floor, nullptr},
      {"below the floor", 1e-15, floor, nullptr},
      {"negative zero", -0.0, floor, nullptr},
      {"a half", 0.5, *proof_numeric::log_score(0.5), nullptr},
      {"negative", -1e-300, std::nullopt, kNegativeStaticProbability},
      {"infinite", std::numeric_limits<double>::infinity(), std::nullopt, proof_numeric::kNonfinite},
      {"not a number", nan, std::nullopt, proof_numeric::kNonfinite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto score = static_base(c.p);
    if (c.score) {
      ASSERT_TRUE(score.ok());
      EXPECT_EQ(bits(*score), bits(*c.score));
    } else {
      ASSERT_FALSE(score.ok());
      EXPECT_EQ(score.error().message, c.error);
    }
  }
  // 12 times the natural logarithm of 10 is about 27.631, which pins the floor independently of
  // log_score.
  EXPECT_NEAR(floor, -27.631, 1e-3);
}

// Holds a small counted lexicon and its engine, without a personal model until a test attaches
// one. The folder is declared first because the engine is created from files in it.
class JointLm : public ::testing::Test {
 protected:
  JointLm() : engine(Engine::create(folder.lexicon(testing::count_lexicon("zh", false)))) {}

  // Gives the engine personal word counts, two user words, two pair counts after 是 and three
  // signed weights. Tests call it before model() when the scores should include them.
  void attach_personal_model() {
    auto model = *user_model::UserModel::create("zh", std::nullopt, std::nullopt, false, false);
    user_model::PublishedModel& published = model.model_mut();
    published.uni = {{"中国", 3.0}, {"人", 2.0}, {"我们", 1.0}};
    published.zh_words.add("中国", "zhong'guo", 1, 0);
    // 新词 is not in the lexicon. It is the second user word added, and the tests address it as
    // 0x80000001, so the order of these two lines matters.
    published.zh_words.add("新词", "xin'ci", 1, 0);
    // The row after 是 holds 中国 twice and 人 once, which makes the personal probability after 是
    // differ from that of the root row.
    model.fixture_set_pair("是" + kSep + "中国", 2.0);
    model.fixture_set_pair("是" + kSep + "人", 1.0);
    signed_choice::SignedChoiceState& state = model.choice_mut().signed_state;
    // 人 has a word weight and a pair weight after 是, together 0.25 - 0.5 = -0.25, and 新词 has a
    // pair weight alone. 中国 has neither, so its score shows the base by itself.
    ASSERT_TRUE(*state.commit_local("me", state.frontier(),
                                    {{Feature::word("人"), 0.25},
                                     {Feature::pair("是", "人"), -0.5},
                                     {Feature::pair("是", "新词"), 0.125}}));
    // The model is handed over after the last edit, so the engine gets it complete.
    engine.set_user(model);
  }

  // Builds the model from given tokens, with their joined text as the context: 我们 and 是 give the
  // text 我们是. The tests thus choose the word boundaries themselves.
  ProofLm model(const Tokens& tokens) {
    std::string text;
    for (const std::string& t : tokens) text += t;
    auto made = ProofLm::from_tokens(engine, Tokens{text}, tokens, nullptr);
    EXPECT_TRUE(made.ok()) << made.error().message;
    return std::move(made).value();
  }

  // The word must be in the lexicon, since the optional is dereferenced unchecked. User words are
  // written as numbers in the tests for that reason.
  std::uint32_t id(std::string_view word) const { return *engine.assets().lexicon.word_id(word); }

  LanguageFolder folder;
  Engine engine;
};

TEST_F(JointLm, ContextComesFromTheLastTwoTokens) {
  const ProofLm lm = model({"我们", "是"});
  EXPECT_EQ(lm.query().context(), (JointContext{id("我们"), id("是")}));
  EXPECT_EQ(lm.query().last_token(), "是");
  // No personal model is attached here, so there are no signed weights to look up.
  EXPECT_TRUE(lm.query().no_signed_parameters());
  // The normal form keeps the older word only where a trigram row exists.
  EXPECT_EQ((JointContext{id("我们"), id("是")}).normalized(engine.assets().lexicon),
            (JointContext{id("我们"), id("是")}));
  EXPECT_EQ((JointContext{id("中国"), id("是")}).normalized(engine.assets().lexicon),
            (JointContext{std::nullopt, id("是")}));
  // The sentence start marker is a context but not a word, so it leaves no last token.
  EXPECT_FALSE(model({"<s>"}).query().last_token());
}

TEST_F(JointLm, ContextTextIsCutIntoTheLexiconsWords) {
  // 我们是 is no word: the unigram split gives 我们 | 是.
  const auto made = ProofLm::create(engine, Tokens{"好", "我们是"}, nullptr);
  ASSERT_TRUE(made.ok()) << made.error().message;
  EXPECT_EQ(made->query().context(), (JointContext{id("我们"), id("是")}));
  EXPECT_EQ(made->query().last_token(), "是");

  // An empty context is valid and simply has no last token.
  const auto empty = ProofLm::create(engine, {}, nullptr);
  ASSERT_TRUE(empty.ok());
  EXPECT_FALSE(empty->query().last_token());

  ImeQueryToken token;
  token.cancel();
  // Cutting the text into words also heeds the token.
  EXPECT_EQ(ProofLm::create(engine, Tokens{"我们是"}, &token).error().message, "cancelled");
}

// Rebuilds two scores from their parts, one word without signed weights and one with both kinds,
// and compares them with prepared_transition.
TEST_F(JointLm, ScoreIsTheBaseOfThePersonalProbabilityPlusTheSignedWeights) {
  attach_personal_model();
  ProofLm lm = model({"我们", "是"});
  // The key is brought to its normal form before it is prepared. 我们 是 has a trigram row, so the
  // older word stays.
  const JointContext key = lm.query().context().normalized(engine.assets().lexicon);
  const auto context = lm.prepare_context(key, false, nullptr);
  ASSERT_TRUE(context.ok()) << context.error().message;
  EXPECT_EQ(context->previous_text, "是");
  ASSERT_NE(context->pair_weights, nullptr);

  const std::uint32_t china = id("中国");
  const PreparedWord word = lm.prepare_word(china);
  EXPECT_EQ(word.text, "中国");
  // The count is the 3.0 that the personal model holds for 中国.
  EXPECT_EQ(word.dictionary_count, 3.0);
  EXPECT_EQ(word.static_probability, engine.zh_uni_prob(static_cast<std::int32_t>(china)));
  // Model probability, then the dictionary and the row after 是, then the
  // logarithm; 中国 has no signed weight, so nothing is added.
  const double p = *context->view->probability_controlled(china, word.static_probability, nullptr);
  // The personal evidence works on probabilities, so it has to come before the logarithm, and the
  // weights are added after it.
  const double personal = *lm.query().evidence().probability(*context->row, "中国", p);
  EXPECT_EQ(bits(*lm.prepared_transition(*context, china, nullptr)), bits(*static_base(personal)));

  // 人: word weight 0.25 and pair weight -0.5 after 是.
  const std::uint32_t person = id("人");
  const double p_person = *context->view->probability_controlled(
      person, engine.zh_uni_prob(static_cast<std::int32_t>(person)), nullptr);
  const double base = *static_base(*lm.query().evidence().probability(*context->row, "人", p_person));
  // The two weights are summed first, and their sum -0.25 is added to the base. Adding them to the
  // base one at a time could round differently.
  EXPECT_EQ(bits(*lm.prepared_transition(*context, person, nullptr)), bits(base + (0.25 + -0.5)));
}

// The root flag marks the first step after the query's context. It switches the personal row to
// the root one and takes the previous text from the last token.
TEST_F(JointLm, StartUsesTheLastTokenAndTheRootRow) {
  attach_personal_model();
  ProofLm lm = model({"我们", "是"});
  const auto start = lm.prepare_context({std::nullopt, id("是")}, true, nullptr);
  ASSERT_TRUE(start.ok());
  EXPECT_EQ(start->previous_text, "是");
  // Compares pointers: the prepared context shares the evidence's own root row instead of holding
  // an equal one.
  EXPECT_EQ(start->row.get(), lm.query().evidence().root().get());

  ProofLm at_sentence_start = model({"<s>"});
  const auto after_start =
      at_sentence_start.prepare_context({std::nullopt, engine::kSentenceStartId}, true, nullptr);
  ASSERT_TRUE(after_start.ok());
  // With no last token there is no previous text, and so no pair weights to find.
  EXPECT_FALSE(after_start->previous_text);
  EXPECT_EQ(after_start->pair_weights, nullptr);

  // Sentence start and unknown words as the previous word of a context.
  const auto no_text = lm.prepare_context({std::nullopt, engine::kSentenceStartId}, false, nullptr);
  ASSERT_TRUE(no_text.ok());
  EXPECT_FALSE(no_text->previous_text);
  const auto unknown = lm.prepare_context({std::nullopt, engine::kUnknownWordId}, false, nullptr);
  ASSERT_TRUE(unknown.ok());
  // An unknown word gives an empty previous text, while the sentence start gives none. Code that
  // tests for a previous word must tell the two apart.
  EXPECT_EQ(unknown->previous_text, "");
}

// Scores a grid of words and contexts, checks it cell by cell against single transitions, and then
// repeats it with other numbers of workers.
TEST_F(JointLm, RectangleIsWordMajorAndTheSameForAnyWorkerCount) {
  attach_personal_model();
  ProofLm lm = model({"我们", "是"});
  const format::Lexicon& lexicon = engine.assets().lexicon;
  std::vector<PreparedLmContext> prepared;
  for (const JointContext key : {JointContext{id("我们"), id("是")}, JointContext{std::nullopt, id("中国")},
                                 JointContext{std::nullopt, engine::kSentenceStartId}}) {
    auto context = lm.prepare_context(key.normalized(lexicon), false, nullptr);
    ASSERT_TRUE(context.ok());
    prepared.push_back(*context);
  }
  // Pointers are taken after the vector is complete, because a push_back may move its elements and
  // leave earlier pointers dangling.
  std::vector<const PreparedLmContext*> contexts;
  for (const auto& c : prepared) contexts.push_back(&c);
  std::vector<std::uint32_t> words;
  for (std::uint32_t w = 0; w < lexicon.word_count(); ++w) words.push_back(w);
  words.push_back(0x80000001);  // the user word 新词
  // The split test below takes the first five words, so there must be that many.
  ASSERT_GE(words.size(), 5u);

  const auto one = lm.score_rectangle(contexts, words, nullptr, 1);
  ASSERT_TRUE(one.ok()) << one.error().message;
  ASSERT_EQ(one->size(), words.size() * contexts.size());
  // The values of one word lie together, one per context. With three contexts, word 2 in context 1
  // is at 2 * 3 + 1 = 7.
  for (std::size_t i = 0; i < words.size(); ++i)
    for (std::size_t j = 0; j < contexts.size(); ++j)
      EXPECT_EQ(bits((*one)[i * contexts.size() + j]),
                bits(*lm.prepared_transition(*contexts[j], words[i], nullptr)));
  // Seven and the smaller counts divide the words in different ways, so a chunk written to the
  // wrong place would show up.
  for (const unsigned workers : {2u, 3u, 4u, 7u}) {
    SCOPED_TRACE(workers);
    const auto many = lm.score_rectangle(contexts, words, nullptr, workers);
    ASSERT_TRUE(many.ok());
    ASSERT_EQ(many->size(), one->size());
    for (std::size_t k = 0; k < one->size(); ++k) EXPECT_EQ(bits((*many)[k]), bits((*one)[k]));
  }
  // Five words over four workers: chunks of 2, 2 and 1, values word-major.
  const std::span<const std::uint32_t> five(words.data(), 5);
  const auto split = lm.score_rectangle(contexts, five, nullptr, 4);
  ASSERT_TRUE(split.ok());
  // Because values are stored by word, the five words' 15 values are the beginning of the full
  // rectangle.
  EXPECT_TRUE(std::equal(split->begin(), split->end(), one->begin()));

  // Having no words or no contexts is not an error and gives an empty result.
  EXPECT_THAT(*lm.score_rectangle(contexts, {}, nullptr, 4), IsEmpty());
  EXPECT_THAT(*lm.score_rectangle({}, words, nullptr, 4), IsEmpty());
  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(lm.score_rectangle(contexts, words, &token, 4).error().message, "cancelled");
}

// Collects the words whose score depends on 是 from three sources: the model's count row, the
// signed pair weights and the personal pair counts.
TEST_F(JointLm, SupportJoinsObservedPairedAndPersonalWords) {
  attach_personal_model();
  ProofLm lm = model({"我们", "是"});
  const auto context = lm.prepare_context({std::nullopt, id("是")}, false, nullptr);
  ASSERT_TRUE(context.ok());
  const auto support = lm.prepare_conditional_support(*context, nullptr);
  ASSERT_TRUE(support.ok());
  // Pair weights after 是: 人 (lexicon) and 新词 (user word 1).
  EXPECT_THAT(support->supported, ElementsAre(id("人"), 0x80000001u));

  std::vector<std::uint32_t> candidates;
  for (std::uint32_t w = 0; w < engine.assets().lexicon.word_count(); ++w) candidates.push_back(w);
  candidates.push_back(0x80000001);
  // The candidates are in ascending order, with the user word last because its id has the top bit
  // set.
  const auto found = ProofLm::intersect_support(*support, candidates, nullptr);
  ASSERT_TRUE(found.ok());
  // Observed after 是: 中国 and 好 (count rows); paired: 人 and 新词;
  // personal after 是: 中国 and 人.
  std::vector<std::uint32_t> expected = {id("中国"), id("好"), id("人"), 0x80000001u};
  // 中国 is both observed and personal, yet it is expected once, and the result is in ascending
  // order of id.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(*found, expected);
  // Only candidates come back.
  const std::vector<std::uint32_t> few = {id("我")};
  // 我 is in none of the three sources after 是, so nothing is left of this list.
  EXPECT_THAT(*ProofLm::intersect_support(*support, few, nullptr), IsEmpty());
}

// Adds word and pair weights to the logarithm of a probability given directly, here 0.125, without
// a prepared context.
TEST_F(JointLm, SignedTransitionAddsTheDeltaUnlessSkipped) {
  attach_personal_model();
  QueryLm::WordCache cache;
  const std::uint32_t person = id("人");
  const double base = *static_base(0.125);
  // With the skip flag set the score is the base alone, and the word is not even looked up, so the
  // cache stays empty.
  EXPECT_EQ(*QueryLm::signed_transition(engine, true, cache, "是", 0.125, person), base);
  EXPECT_THAT(cache, IsEmpty());
  EXPECT_EQ(*QueryLm::signed_transition(engine, false, cache, "是", 0.125, person), base + (0.25 + -0.5));
  // Without a previous word the pair weight -0.5 drops out and the word weight 0.25 remains.
  EXPECT_EQ(*QueryLm::signed_transition(engine, false, cache, std::nullopt, 0.125, person), base + 0.25);
  EXPECT_EQ(cache.at(person).first, "人");
  // A bad probability is refused as in static_base, even though the word is already cached.
  EXPECT_EQ(QueryLm::signed_transition(engine, false, cache, "是", -1.0, person).error().message,
            kNegativeStaticProbability);
}

// Compares the transitions used by the proof search with those of the decoder, for each kind of
// context and each lexicon word.
TEST_F(JointLm, CertifiedTransitionsScoreAsTheDecoderDoes) {
  attach_personal_model();
  ProofLm lm = model({"我们", "是"});
  // Calls go through the interface, so the test covers what the proof search sees.
  const proof_search::Transition& transition = lm;
  // The older word stays only where a trigram row exists.
  EXPECT_EQ(transition.cache_context({id("我们"), id("是")}), (TransitionContext{id("我们"), id("是")}));
  EXPECT_EQ(transition.cache_context({id("中国"), id("是")}), (TransitionContext{std::nullopt, id("是")}));
  // An older word without a previous one has no meaning, so the normal form drops both.
  EXPECT_EQ(transition.cache_context({id("我们"), std::nullopt}), (TransitionContext{}));

  struct Case {
    const char* name;
    TransitionContext context;
    bool root;
  };
  const Case cases[] = {
      {"trigram", {id("我们"), id("是")}, false},
      {"older dropped", {id("中国"), id("是")}, false},
      {"sentence start", {std::nullopt, engine::kSentenceStartId}, false},
      {"unknown previous", {std::nullopt, engine::kUnknownWordId}, false},
      {"no context", {}, false},
      {"root", {id("我们"), id("是")}, true},
  };
  std::vector<std::uint32_t> words;
  for (std::uint32_t w = 0; w < engine.assets().lexicon.word_count(); ++w) words.push_back(w);
  words.push_back(0x80000001);  // the user word 新词
  words.push_back(0x80000fff);  // beyond the user words: the empty text
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // transition() below gets the context as written, whereas the prepared one is built from its
    // normal form. Equal bits show that dropping the older word does not change the score.
    const TransitionContext normal = transition.cache_context(c.context);
    const auto prepared = lm.prepare_context({normal.older, normal.previous}, c.root, nullptr);
    ASSERT_TRUE(prepared.ok()) << prepared.error().message;
    for (const std::uint32_t word : words) {
      const auto score = transition.transition(c.context, word, c.root, nullptr);
      ASSERT_TRUE(score.ok()) << score.error().message;
      EXPECT_EQ(bits(*score), bits(*lm.prepared_transition(*prepared, word, nullptr))) << word;
    }
  }
  // At the root the previous word is the query's last token, with its pair
  // weights (人: 0.25 - 0.5), and the root row.
  const auto root = lm.prepare_context({std::nullopt, id("是")}, true, nullptr);
  // The row has to be the root one for the value worked out below to be the expected one.
  ASSERT_EQ(root->row.get(), lm.query().evidence().root().get());
  const double p = *root->view->probability_controlled(
      id("人"), engine.zh_uni_prob(static_cast<std::int32_t>(id("人"))), nullptr);
  const double base = *static_base(*lm.query().evidence().probability(*root->row, "人", p));
  EXPECT_EQ(bits(*transition.transition({std::nullopt, id("是")}, id("人"), true, nullptr)),
            bits(base + (0.25 + -0.5)));
}

// Divides candidates by why the previous word matters to them. The lists may overlap: 中国 is in
// both, through the model's row and the personal count, while 我 is in neither.
TEST_F(JointLm, RecentFactorizationSplitsCandidatesByThePreviousWord) {
  attach_personal_model();
  const ProofLm lm = model({"我们", "是"});
  engine::ZhRowViewCache cache;
  const auto view = engine.zh_probability_context_view_controlled(std::nullopt, id("是"), cache, nullptr);
  const auto lower = view->factor_recent(nullptr);
  ASSERT_TRUE(lower.ok());

  // Candidates in no particular order come back in theirs.
  const std::vector<std::uint32_t> candidates = {0x80000001u, id("好"), id("我"), id("人"), id("中国")};
  const auto split = lm.factor_recent(id("是"), candidates, nullptr);
  ASSERT_TRUE(split.ok()) << split.error().message;
  // The kind and the weight of the model's own factor are passed through unchanged.
  EXPECT_EQ(split->variant, static_cast<std::uint8_t>(lower->kind));
  EXPECT_EQ(split->head[0], lower->weight);
  EXPECT_EQ(split->head[1], 0.15);
  // The bigram row of 是 lists 中国 and 好.
  EXPECT_THAT(split->first, ElementsAre(id("好"), id("中国")));
  // Pair weights after 是: 新词 and 人; personal counts after 是: 人 and 中国.
  EXPECT_THAT(split->second, ElementsAre(0x80000001u, id("人"), id("中国")));

  // Without a previous word nothing depends on it.
  const auto alone = lm.factor_recent(std::nullopt, candidates, nullptr);
  ASSERT_TRUE(alone.ok());
  EXPECT_THAT(alone->second, IsEmpty());
  // With no candidates the call succeeds and its list is empty.
  EXPECT_THAT(lm.factor_recent(id("是"), {}, nullptr)->first, IsEmpty());
}

// The word passed second becomes the previous one, and the context's previous word becomes the
// older one.
TEST_F(JointLm, ContextFactorListsTheTrigramRowAfterTheWord) {
  const ProofLm lm = model({"我们", "是"});
  const std::vector<std::uint32_t> candidates = {id("人"), id("好"), id("中国"), id("我")};
  // After 我们 是 the trigram row lists 中国 and 人.
  EXPECT_THAT(*lm.factor_context({std::nullopt, id("我们")}, id("是"), candidates, nullptr),
              ElementsAre(id("人"), id("中国")));
  // 中国 是 has no trigram row: only the bigram row of 是 applies.
  EXPECT_THAT(*lm.factor_context({id("我们"), id("中国")}, id("是"), candidates, nullptr), IsEmpty());
}

// The lower probability uses the bigram view of the previous word and the unigram below it, and
// nothing else. It must be the same with and without a personal model.
TEST_F(JointLm, LowerProbabilityIsTheBigramBackOffWithoutPersonalEvidence) {
  const std::uint32_t china = id("中国");
  const double unigram = engine.zh_uni_prob(static_cast<std::int32_t>(china));
  engine::ZhRowViewCache cache;
  const auto bigram = engine.zh_probability_context_view_controlled(std::nullopt, id("是"), cache, nullptr);
  const double expected = *bigram->probability_controlled(china, unigram, nullptr);

  const ProofLm plain = model({"我们", "是"});
  // Taken before the personal model is attached, and again after it; both must equal the value
  // from the engine's own view.
  EXPECT_EQ(bits(*plain.factor_lower_probability(id("是"), china, nullptr)), bits(expected));
  attach_personal_model();
  const ProofLm personal = model({"我们", "是"});
  EXPECT_EQ(bits(*personal.factor_lower_probability(id("是"), china, nullptr)), bits(expected));
  // The trigram row of 我们 是 and the personal evidence change the transition.
  EXPECT_NE(*personal.transition({id("我们"), id("是")}, china, false, nullptr), *static_base(expected));
  // A user word is not in the lexicon's model, so its lower probability is exactly zero.
  EXPECT_EQ(*personal.factor_lower_probability(id("是"), 0x80000001u, nullptr), 0.0);
}

// Tries an id beyond the lexicon in each position that takes a word: scored word, older word,
// previous word and candidate.
TEST_F(JointLm, CertifiedTransitionsRefuseUnknownWordsAndStopWhenCancelled) {
  const ProofLm lm = model({"我们", "是"});
  // Ids run from 0 to word_count() - 1, so the count itself is the first unknown one. User words
  // are accepted elsewhere because they use the top bit.
  const std::uint32_t beyond = engine.assets().lexicon.word_count();
  const std::vector<std::uint32_t> candidates = {id("中国"), beyond};
  EXPECT_EQ(lm.transition({}, beyond, false, nullptr).error().message, proof_search::kWordId);
  EXPECT_EQ(lm.transition({beyond, id("是")}, id("中国"), false, nullptr).error().message,
            proof_search::kWordId);
  EXPECT_EQ(lm.factor_lower_probability(beyond, id("中国"), nullptr).error().message, proof_search::kWordId);
  EXPECT_EQ(lm.factor_context({}, beyond, candidates, nullptr).error().message, proof_search::kWordId);
  // One unknown candidate fails the whole call, even though 中国 before it is known.
  EXPECT_EQ(lm.factor_recent(id("是"), candidates, nullptr).error().message, proof_search::kWordId);

  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(lm.transition({}, id("中国"), true, &token).error().message, "cancelled");
  EXPECT_EQ(lm.factor_lower_probability(std::nullopt, id("中国"), &token).error().message, "cancelled");
  // The candidates still hold the unknown id, but the cancellation is what gets reported.
  EXPECT_EQ(lm.factor_context({}, id("是"), candidates, &token).error().message, "cancelled");
  EXPECT_EQ(lm.factor_recent(std::nullopt, candidates, &token).error().message, "cancelled");
}

}  // namespace
}  // namespace ime::zh_joint_lm
