/*
 * Tests how personal history raises a word's base probability, and when the rows of counts behind
 * it are shared, kept, rebuilt or refused. A test writes usage counts, user words and word pairs
 * into the engine's runtime or into an attached user model, then creates a provider, which hands
 * out rows and probabilities. A probability takes up to two steps: the usage count of a user word
 * first, then the counts after the previous word or context, with the first result as the prior of
 * the second. Sums are compared as exact rationals, since a row's mass is an integer count of
 * 2^-1074.
 */
#include "engine/zh_personal_evidence/evidence_provider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "certified/zh_personal_evidence/exact_sum_oracle.h"
#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"

namespace ime::zh_personal_evidence {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using engine::Engine;
using engine::FallbackCounts;
using testing::LanguageFolder;
using ::testing::Pair;
using Tokens = std::vector<std::string>;

// Joins context and word in a flat pair key. It is appended with + because a hex escape swallows
// hex digits that follow it: "\x1Fb" in one literal would be a single escape and not a separator
// followed by b.
const std::string kSep = "\x1F";
const double kW = kPersonalPriorWeight;

// Mass counts multiples of 2^-1074, the smallest positive double. Every finite double is a whole
// multiple of it, so the conversion loses nothing: a mass of 2^1074 is exactly 1, and 7 · 2^1074
// is 7.
mpq_class units_to_rational(const mpz_class& mass) {
  return mpq_class(mass) / mpq_class(mpz_class(1) << 1074);
}

// |actual - exact| <= 1e-13 |exact|: a handful of roundings of the double
// evaluation, never a wrong formula.
::testing::AssertionResult close_to(double actual, const mpq_class& exact) {
  // A finite double converts to a rational without rounding, so the error measured here is that of
  // the tested code alone.
  const mpq_class error = abs(mpq_class(actual) - exact);
  // The bound is relative: an exact value of 0 accepts only 0.
  if (error <= abs(exact) * mpq_class(1, 10000000000000)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << exact.get_d();
}

// A Chinese engine with a five-word lexicon and no personal history. Each test gets a fresh one,
// fills in the history it needs and only then creates its provider.
class ZhEvidenceProviderTest : public ::testing::Test {
 protected:
  // Blocks 坏, which is also in the lexicon; it shows up later as the one mask of the dictionary
  // row.
  void SetUp() override {
    ASSERT_TRUE(engine.load_blocklist(folder.write("zh_block.tsv", "坏\tblock_word\n")).ok());
  }

  // An empty model without backing paths. With fold_case set, usage keys are matched in folded
  // form, which only the evidence key test needs.
  user_model::UserModel user_model(bool fold_case = false) {
    return *user_model::UserModel::create("zh", std::nullopt, std::nullopt, false, fold_case);
  }

  Result<ZhEvidenceProvider> provider(const Tokens& context, const ImeQueryToken* token = nullptr) {
    return ZhEvidenceProvider::create(engine, context, token);
  }

  // Only for words of the lexicon below: the lookup result is dereferenced unchecked.
  std::uint32_t id(const std::string& word) const { return *engine.assets().lexicon.word_id(word); }

  LanguageFolder folder;
  // Built from folder, so folder has to stay declared before it: members are initialised in
  // declaration order.
  Engine engine = folder.shell("zh", {{"中国", 5}, {"你好", 9}, {"人", 2}, {"坏", 1}, {"世界", 4}});
};

// Usage sums to 4 + 2 + 1 = 7, of which only 你好 (4) is also a user word. The remaining 3 is added
// to the prior weight of the dictionary row, so prior and evidence together still come to the full
// usage plus kW.
TEST_F(ZhEvidenceProviderTest, DictionaryPriorCarriesTheUsageOutsideIt) {
  FallbackCounts& personal = engine.runtime_mut().personal;
  personal.words = {{"你好", 4.0}, {"中国", 2.0}, {"人", 1.0}};
  engine.runtime_mut().zh_words.add("你好", "ni'hao", 1, 0);
  engine.runtime_mut().zh_words.add("不在", "bu'zai", 1, 0);  // no usage count

  const auto made = provider({"世界"});
  ASSERT_TRUE(made.ok()) << made.error().message;
  const ZhEvidenceRow& root = *made->root();
  // 世界 has no pair after it, so the root is a row of its own without counts, distinct from the
  // unigram row. In the tests with the context "ok" and no history the two are one object.
  EXPECT_EQ(root.condition(), ZhEvidenceCondition(NoHistoryContext{}));
  EXPECT_NE(made->unigram().get(), made->root().get());
  EXPECT_EQ(made->unigram()->posterior().evidence(), 7.0);
  const ZhEvidenceRow& dictionary = *made->dictionary();
  EXPECT_THAT(dictionary.counts(), ElementsAre(Pair("你好", 4.0)));
  EXPECT_EQ(dictionary.posterior().evidence(), 4.0);
  EXPECT_EQ(dictionary.posterior().prior(), 3.0 + kW);
  EXPECT_THAT(dictionary.masks(), ElementsAre("坏"));
  // The empty root still counts through the dictionary.
  EXPECT_TRUE(made->has_counts(root));
  EXPECT_EQ(made->dictionary_count("你好"), 4.0);
  // The comparison is exact and not close_to. With p = 0.5 the numerator is 4 plus half of 3 + kW,
  // and the denominator is 7 + kW.
  EXPECT_EQ(*made->probability(root, "你好", 0.5), (4.0 + (3.0 + kW) * 0.5) / (3.0 + kW + 4.0));
  EXPECT_EQ(*made->probability(root, "中国", 0.5), 0.5)
      << "a word outside the dictionary keeps its probability";
}

// Without any counts both steps fall away and p comes back bit for bit, including 0 and very small
// values, with no trip through a division that could round.
TEST_F(ZhEvidenceProviderTest, EmptyPersonalDataLeavesProbabilitiesAlone) {
  const auto made = provider({"ok"});
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(made->root().get(), made->unigram().get());
  EXPECT_TRUE(made->root()->unconditioned());
  EXPECT_FALSE(made->has_counts(*made->root()));
  for (const double p : {0.0, 0.25, 1e-12}) {
    EXPECT_EQ(*made->probability(*made->unigram(), "中国", p), p);
    EXPECT_EQ(*made->probability(*made->root(), "中国", p), p);
  }
  // A dictionary count the empty dictionary cannot hold.
  const auto refused = made->probability_with_dictionary_count(*made->root(), "中国", 0.5, 1.0);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "domain_error: invalid posterior word evidence");
}

// Checks the double results against the same formulas worked out in rationals. Even rounds keep
// the history in the runtime and odd rounds in an attached model, so both sources have to give the
// same values.
TEST_F(ZhEvidenceProviderTest, ValuesFollowTheFormulasOnGeneratedHistories) {
  const std::vector<std::string> vocabulary = {"中国", "人", "你好", "世界", "和平", "朋友", "学习", "工作"};
  // A fixed seed makes a failing round repeatable with the same standard library; the
  // distribution's exact output may differ between libraries.
  std::mt19937_64 rng(6122);
  std::uniform_real_distribution<double> mantissa(0.5, 1.0);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const bool attached = round % 2 == 1;
    std::unordered_map<std::string, double> uni;
    user_model::PersonalPairs pairs;
    user_model::ZhUserWords words;
    for (const std::string& w : vocabulary) {
      // Three words in four get a count between 2^-11 and 2^29. Magnitudes this far apart make a
      // plain double sum round, which the exact mass must not show.
      if (rng() % 4 != 0) uni[w] = std::ldexp(mantissa(rng), static_cast<int>(rng() % 40) - 10);
      if (rng() % 3 == 0) words.add(w, "x", 1, 0);
      if (rng() % 3 == 0)
        pairs.set_flat("中国" + kSep + w, std::ldexp(mantissa(rng), static_cast<int>(rng() % 20)));
    }
    if (attached) {
      user_model::UserModel model = user_model();
      user_model::PublishedModel& published = model.model_mut();
      published.uni = uni;
      published.personal_pairs = pairs;
      published.zh_words = words;
      engine.set_user(model);
    } else {
      // Detaches the model of the round before, which would otherwise be read in place of the
      // runtime counts.
      engine.set_user(std::nullopt);
      engine.runtime_mut().personal.words = uni;
      engine.runtime_mut().personal.pairs = pairs;
      engine.runtime_mut().zh_words = words;
    }
    auto made = provider({"ok"});
    ASSERT_TRUE(made.ok()) << made.error().message;

    std::vector<double> all;
    std::vector<double> in_dictionary;
    // u is the usage of all words and d the part belonging to user words, so u - d is the usage
    // that joins the prior.
    for (const auto& [w, c] : uni) {
      all.push_back(c);
      if (words.by_text(w)) in_dictionary.push_back(c);
    }
    const mpq_class u = testing::exact_sum(all);
    const mpq_class d = testing::exact_sum(in_dictionary);
    // No tolerance here: the masses are integers and have to equal the exact sums.
    EXPECT_EQ(units_to_rational(made->unigram()->mass()), u);
    EXPECT_EQ(units_to_rational(made->dictionary()->mass()), d);
    const mpq_class w = mpq_class(kW);

    // The arguments are whether there is a previous word, its id, whether the root is wanted
    // instead, and the cancel token.
    const auto previous = made->row(true, id("中国"), false, nullptr);
    ASSERT_TRUE(previous.ok());
    std::vector<double> after;
    // e is summed from the row's own counts, so what follows checks the formula and not which
    // pairs entered the row.
    for (const auto& [word, c] : (*previous)->counts()) after.push_back(c);
    const mpq_class e = testing::exact_sum(after);
    for (const std::string& word : vocabulary) {
      const double p = mantissa(rng) / 16;
      // dc is the count that enters the first step, 0 unless the word has both usage and a
      // dictionary entry. The maximum below matters when dc is under p · d: with d = 100, dc = 1
      // and p = 1/16 the plain formula would give less than p.
      const mpq_class dc =
          word == "坏" || !words.by_text(word) || !uni.contains(word) ? 0 : mpq_class(uni[word]);
      // A count raises its word and never lowers it; a word without one
      // keeps its probability.
      const mpq_class p1 =
          dc > 0 ? std::max<mpq_class>(mpq_class(p), (dc + (w + u - d) * mpq_class(p)) / (w + u))
                 : mpq_class(p);
      EXPECT_TRUE(close_to(*made->probability(*made->unigram(), word, p), u == 0 ? mpq_class(p) : p1));
      const mpq_class c = mpq_class((*previous)->count(word));
      // The second step starts from p1 and not from p, so a dictionary count carries through. For
      // c = 3, e = 3 it gives (3 + w p1) / (w + 3).
      const mpq_class p2 = e == 0 || c == 0 ? p1 : std::max<mpq_class>(p1, (c + w * p1) / (w + e));
      EXPECT_TRUE(close_to(*made->probability(**previous, word, p), u == 0 ? mpq_class(p) : p2)) << word;
    }
  }
}

// An attached model keeps the usage row and the dictionary row in two cache slots. A filled usage
// slot also means that the personal data has passed validation, so later providers skip that check
// until the model changes.
TEST_F(ZhEvidenceProviderTest, ModelSnapshotKeepsBothRowsAndSkipsValidationOnceFilled) {
  user_model::UserModel model = user_model();
  model.model_mut().uni = {{"你好", 4.0}, {"中国", 2.0}};
  model.model_mut().zh_words.add("中国", "zhong'guo", 1, 0);
  engine.set_user(model);
  const auto first = provider({"ok"});
  ASSERT_TRUE(first.ok());
  // A reference into the engine's model, so the checks below see the slots as they are at that
  // point.
  const auto& caches = engine.user()->model().evidence_caches;
  // These shared pointers keep the first rows alive. An equal address further down therefore means
  // the same row and not a new one placed in freed memory.
  const auto usage = caches[ZhEvidenceProvider::kUsageSlot].get();
  const auto dictionary = caches[ZhEvidenceProvider::kDictionarySlot].get();
  ASSERT_TRUE(usage && dictionary);
  // The unigram row shares the usage row's counts; the provider's dictionary
  // shares the kept one's.
  EXPECT_EQ(first->unigram()->shared_counts().get(),
            std::static_pointer_cast<const ZhEvidenceRow>(usage)->shared_counts().get());
  EXPECT_EQ(first->dictionary()->shared_counts().get(),
            std::static_pointer_cast<const ZhEvidenceRow>(dictionary)->shared_counts().get());
  const auto second = provider({"ok"});
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(caches[ZhEvidenceProvider::kUsageSlot].get(), usage);

  // A changed model empties both slots; a bad pair is then found.
  engine.user_mut()->fixture_set_pair("a" + kSep, 1.0);
  EXPECT_FALSE(engine.user()->model().evidence_caches[0].get());
  const auto refused = provider({"ok"});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, kPersonalTarget);

  // With a usage row already kept the data is not validated again, and the
  // missing dictionary row is built and kept.
  const auto kept = ZhEvidenceRow::create(Unconditioned{}, engine.zh_unigram_counts(), {}, nullptr);
  ASSERT_TRUE(kept.ok());
  // Fills the usage slot by hand while the malformed pair is still in the model. The next provider
  // succeeds only because it takes the filled slot as proof of validation.
  engine.user()->model().evidence_caches[0].offer(std::make_shared<const ZhEvidenceRow>(*kept));
  EXPECT_TRUE(provider({"ok"}).ok());
  EXPECT_TRUE(engine.user()->model().evidence_caches[1].get());
}

// Runtime counts have no cache slots to record an earlier check, so each new provider validates
// them again. A bad count gives kPersonalCount and a bad pair target kPersonalTarget. Pairs with a
// zero count pass whatever their key, and -0.0 passes because it is not less than zero.
TEST_F(ZhEvidenceProviderTest, PersonalDataIsValidatedWithoutAModelEveryTime) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::unordered_map<std::string, double> words;
    std::vector<std::pair<std::string, double>> pairs;
    const char* error;  // null: accepted
  };
  const Case cases[] = {
      {"negative word count", {{"中国", -1.0}}, {}, kPersonalCount},
      {"NaN pair count", {}, {{"中国" + kSep + "人", nan}}, kPersonalCount},
      {"pair ending at its separator", {}, {{"a" + kSep, 1.0}}, kPersonalTarget},
      {"pair target holding a separator", {}, {{"a" + kSep + "b" + kSep + "c", 1.0}}, kPersonalTarget},
      {"zero pair ending at its separator", {}, {{"a" + kSep, 0.0}}, nullptr},
      {"pair without separator", {}, {{"ab", 1.0}}, nullptr},
      {"pair starting with its separator", {}, {{kSep + "b", 1.0}}, nullptr},
      {"negative zero", {{"中国", -0.0}}, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.runtime_mut().personal.words = c.words;
    // set_flat only adds, so pairs of the case before have to be cleared first.
    engine.runtime_mut().personal.pairs.clear();
    for (const auto& [key, count] : c.pairs) engine.runtime_mut().personal.pairs.set_flat(key, count);
    const auto made = provider({"ok"});
    if (c.error) {
      ASSERT_FALSE(made.ok());
      EXPECT_EQ(made.error().message, c.error);
    } else {
      EXPECT_TRUE(made.ok()) << made.error().message;
    }
  }
}

// The user word is AB中 and the usage key ab中. With folding on they meet, and the row lists the
// word under its usage key. 中国 has usage but no dictionary entry and stays out.
TEST_F(ZhEvidenceProviderTest, DictionaryWordsAreFoundThroughTheirEvidenceKeys) {
  user_model::UserModel model = user_model(true);
  model.model_mut().uni = {{"ab中", 3.0}, {"中国", 1.0}};
  model.model_mut().zh_words.add("AB中", "a'b'zhong", 1, 0);
  engine.set_user(model);
  const auto made = provider({"ok"});
  ASSERT_TRUE(made.ok());
  EXPECT_THAT(made->dictionary()->counts(), ElementsAre(Pair("ab中", 3.0)));
}

// The pair is stored under 世界, the last word of the context, and becomes the condition of the
// root. 和平 also has a usage count, but as it is not a user word the first step leaves p unchanged.
TEST_F(ZhEvidenceProviderTest, RootAfterAKnownHistoryContext) {
  engine.runtime_mut().personal.words = {{"和平", 1.0}};
  engine.runtime_mut().personal.pairs.set_flat("世界" + kSep + "和平", 3.0);
  const auto made = provider({"你好", "世界"});
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(made->root()->condition(), ZhEvidenceCondition(HistoryContext{"世界"}));
  EXPECT_THAT(made->root()->counts(), ElementsAre(Pair("和平", 3.0)));
  EXPECT_TRUE(made->unigram()->unconditioned());
  EXPECT_EQ(made->unigram()->posterior().evidence(), 1.0);
  // p1 = p (no dictionary); p2 = (3 + w p) / (w + 3).
  EXPECT_EQ(*made->probability(*made->root(), "和平", 0.5), (3.0 + kW * 0.5) / (kW + 3.0));
}

// row builds a row on first request and returns the same object afterwards. observed_row only
// looks and gives null for a row not yet built, while the root is there from the start.
TEST_F(ZhEvidenceProviderTest, RowsAfterPreviousWordsAreBuiltOnceAndKept) {
  engine.runtime_mut().personal.pairs.set_flat("中国" + kSep + "人", 2.0);
  auto made = provider({"ok"});
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(made->observed_row(true, id("中国"), false), nullptr);
  EXPECT_EQ(made->observed_row(false, 0, true), made->root().get());

  const auto after = made->row(true, id("中国"), false, nullptr);
  ASSERT_TRUE(after.ok());
  EXPECT_THAT((*after)->counts(), ElementsAre(Pair("人", 2.0)));
  EXPECT_EQ(made->observed_row(true, id("中国"), false), after->get());
  EXPECT_EQ(made->row(true, id("中国"), false, nullptr)->get(), after->get());

  // Without a previous word every id shares one row.
  const auto none = made->row(false, 7, false, nullptr);
  ASSERT_TRUE(none.ok());
  EXPECT_EQ(made->row(false, 0, false, nullptr)->get(), none->get());
  EXPECT_EQ(made->observed_row(false, 123, false), none->get());
  // The sentence start has its own row without counts.
  const auto start = made->row(true, 0xFFFFFFFF, false, nullptr);
  ASSERT_TRUE(start.ok());
  EXPECT_NE(start->get(), none->get());
  EXPECT_THAT((*start)->counts(), IsEmpty());
  EXPECT_EQ((*start)->condition(), ZhEvidenceCondition(PreviousWord{}));
  EXPECT_EQ(made->row(false, 0, true, nullptr)->get(), made->root().get());

  ImeQueryToken token;
  token.cancel();
  // 人 has no row yet, so this call would have to build one. The cancelled token stops it, and the
  // lookup after it shows that nothing half-built was kept.
  const auto cancelled = made->row(true, id("人"), false, &token);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error().message, "cancelled");
  EXPECT_EQ(made->observed_row(true, id("人"), false), nullptr);
  EXPECT_FALSE(provider({"ok"}, &token).ok());
}

}  // namespace
}  // namespace ime::zh_personal_evidence
