/*
 * Tests the catalog that turns personal and recent history into exact integer weights for the
 * words that may follow a context. Creating a catalog fixes the external words, those with history
 * that the lexicon lacks, and numbers them in byte order. Rows are then built on request, numbered
 * per context and kept until cleared. A row gives each word an extra numerator and all words a
 * shared static numerator over one denominator. History and mixing weight therefore have to be in
 * the engine before the catalog is made, since a word that arrives later has no id.
 */
#include "engine/zh_prediction/evidence/evidence_catalog.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "text/utf8.h"

namespace ime::zh_prediction::source {
// Placed in the namespace of WordId because GoogleTest finds PrintTo by argument-dependent lookup.
// The cast makes the kind print as a number.
void PrintTo(const WordId& word, std::ostream* out) {
  *out << "(" << static_cast<int>(word.kind) << ", " << word.index << ")";
}
}  // namespace ime::zh_prediction::source

namespace ime::zh_prediction::evidence {
namespace {

using engine::Engine;
using numeric::Rational;
using source::WordId;
using Extra = EvidenceRow::Extra;
using Counts = std::unordered_map<std::string, double>;

const std::string kSep = "\x1F";
// One mass unit, as masses count multiples of 2^-1074.
constexpr double kTiny = std::numeric_limits<double>::denorm_min();

// Expected integers are written as odd part and power of two, worked out
// from the doubles as exact fractions of 2^-1074.
mpz_class shifted(const char* hex, unsigned shift) { return mpz_class(hex, 16) << shift; }

// 7/3 in mass units.
const mpz_class kPrior = shifted("12aaaaaaaaaaab", 1023);

// A word of two Chinese characters: `first` and the i-th unified ideograph.
std::string ideograph_word(const std::string& first, int i) {
  // UTF-8 keeps code point order, so for one first character the words sort by bytes in the order
  // of i. The tests on ties and on external ids depend on this.
  std::string word = first;
  utf8::append(word, static_cast<char32_t>(0x4E00 + i));
  return word;
}

// An engine whose small lexicon holds number followers, ordinary words and one blocked word. The
// helpers write history straight into the runtime and read rows back.
class EvidenceCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine.load_blocklist(folder.write("zh_block.tsv", "坏\tblock_word\n")).ok());
  }

  engine::EngineRuntime& runtime() { return engine.runtime_mut(); }
  // The key is the flat form, context, separator and target; calls add up until the pairs are
  // cleared.
  void set_pair(const std::string& key, double count) { runtime().personal.pairs.set_flat(key, count); }
  // The mixing weight belongs to the engine and the total to the runtime cache. Until this is
  // called recent history plays no part: with write_history alone the catalog has one external
  // word, and 旧词 is not it.
  void use_recent(double gamma, double total) {
    engine.set_cache_gamma(gamma);
    runtime().cache.total = total;
  }

  // Only for words of the lexicon; the lookup is dereferenced unchecked.
  WordId word(const std::string& text) const {
    return WordId::lexicon(*engine.assets().lexicon.word_id(text));
  }

  // Both throw on failure, which fails the test.
  EvidenceCatalog make_catalog() {
    auto made = EvidenceCatalog::create(engine, nullptr);
    if (!made.ok()) throw std::runtime_error(made.error().message);
    return std::move(made).value();
  }
  const EvidenceRow& row_at(EvidenceCatalog& catalog, const std::string& context, bool digit = false) {
    const auto id = catalog.at_with_digit(engine, context, digit, nullptr);
    if (!id.ok()) throw std::runtime_error(id.error().message);
    // Keeps a share of the row, so the returned reference stays valid for the whole test even if
    // the catalog clears its rows. Growth of the vector moves the pointers and not the rows.
    kept_.push_back(*catalog.row(*id));
    return *kept_.back();
  }

  // The history of the blended rows below: personal counts after 你好 and
  // after 好, recent words and pairs.
  void write_history() {
    // 世界 and 中国 are in the lexicon, while 朋友们 and 旧词 become external words. abc carries the
    // largest counts but is not Chinese, and 新 has a count of zero, so neither leaves a trace in
    // the rows.
    set_pair("你好" + kSep + "世界", 3.0);
    set_pair("你好" + kSep + "朋友们", 0.75);
    set_pair("你好" + kSep + "abc", 5.0);
    set_pair("好" + kSep + "中国", 2.0);
    runtime().cache.words = {{"世界", 1.0}, {"中国", 0.5}, {"旧词", 0.125}, {"abc", 9.0}, {"新", 0.0}};
    runtime().cache.pairs = {
        {"你好" + kSep + "世界", 0.75}, {"你好" + kSep + "旧词", 0.03125}, {"好" + kSep + "中国", 4.0}};
  }

  testing::LanguageFolder folder;
  // Initialised from folder, which therefore has to be declared first. 个, 年, 人 and 日 are here for
  // the test of the context after a digit.
  Engine engine = folder.shell("zh", {{"个", 5},
                                      {"年", 5},
                                      {"人", 5},
                                      {"日", 5},
                                      {"世界", 4},
                                      {"中国", 5},
                                      {"你好", 9},
                                      {"好", 3},
                                      {"坏", 1},
                                      {"今天", 2}});

 private:
  std::vector<SharedEvidenceRow> kept_;
};

// Personal counts A and recent counts B come with different totals, so the row multiplies
// crosswise to reach one denominator: (7/3 + 3.75) · (1.5 + 0.5 + 0.125) = 6.0833 · 2.125. Pairs
// after 好 do not enter although 你好 ends in it: 中国 has only its recent 0.5, neither the personal 2
// nor the recent pair of 4.
TEST_F(EvidenceCatalogTest, BlendsPersonalAndRecentCountsOverOneDenominator) {
  write_history();
  use_recent(0.25, 5.0);
  EvidenceCatalog catalog = make_catalog();
  ASSERT_EQ(std::vector<std::string>(catalog.external_words().begin(), catalog.external_words().end()),
            (std::vector<std::string>{"旧词", "朋友们"}));

  const EvidenceRow& row = row_at(catalog, "你好");
  // A = {世界 3, 朋友们 0.75}, B = {世界 max(1, 2·0.75), 中国 0.5, 旧词 max(0.125, 2·0.03125)}:
  // a recent word and a pair after the context keep the larger, never the sum.
  EXPECT_EQ(row.denominator(), shifted("33b55555555555b", 3168));
  // 0.75 · 7/3 · 2.125 = 3.71875. It is scaled by 2^3222, since prior, recent sum and mixing
  // weight each bring a factor of 2^1074.
  EXPECT_EQ(row.static_numerator(), shifted("3b8000000000011", 3166));
  // In the same scale 世界 is 0.75 · 3 · 2.125 + 0.25 · 1.5 · 6.0833 = 7.0625, fed by both
  // histories. 中国 and 旧词 have only the recent part, 朋友们 only the personal part 0.75 · 0.75 ·
  // 2.125. External ids follow byte order, so 旧词 is 0 and 朋友们 is 1.
  EXPECT_EQ(row.extra(), (Extra{{word("世界"), shifted("1c4000000000001", 3168)},
                                {word("中国"), shifted("30aaaaaaaaaaab", 3168)},
                                {WordId::external(0), shifted("30aaaaaaaaaaab", 3166)},
                                {WordId::external(1), shifted("99", 3215)}}));

  // The same row read as probabilities: (1 - γ)(C p + A) / (C + S) + γ B / R.
  numeric::ExactStats stats;
  numeric::Arithmetic arithmetic(stats, nullptr);
  // Built from the double nearest to 7/3 and not from the fraction, because the catalog's prior is
  // that double; the exact comparison would fail otherwise.
  const mpq_class prior(7.0 / 3.0);
  // GMP compares rationals correctly only in lowest terms, and the constructor does not reduce
  // them.
  const auto as_mpq = [](const Rational& r) {
    mpq_class q(r.numerator(), r.denominator());
    q.canonicalize();
    return q;
  };
  EXPECT_EQ(as_mpq(*row.static_weight<Rational>(arithmetic)), mpq_class(3, 4) * prior / (prior + 3.75));
  EXPECT_EQ(as_mpq(*row.word_weight<Rational>(word("世界"), arithmetic)),
            mpq_class(3, 4) * 3 / (prior + 3.75) + mpq_class(1, 4) * mpq_class(1.5) / mpq_class(2.125));
}

// At zero or below, recent history is left out altogether: 旧词 gets no external id, so 朋友们 moves
// from 1 to 0, and the denominator is just 7/3 + 3.75. At one, the static part and all personal
// numerators become 0. 朋友们 then remains an external word but drops out of the row.
TEST_F(EvidenceCatalogTest, MixingWeightDecidesWhetherRecentHistoryCounts) {
  write_history();
  runtime().cache.total = 5.0;
  struct Case {
    const char* name;
    double gamma;
    std::vector<std::string> external;
    mpz_class denominator;
    mpz_class static_numerator;
    Extra extra;
  };
  // Without recent history the numerators are the plain counts in mass units: 3 is 3 · 2^1074 and
  // 0.75 is 3 · 2^1072.
  const Extra personal_only = {{word("世界"), shifted("3", 1074)}, {WordId::external(0), shifted("3", 1072)}};
  const Case cases[] = {
      {"off", 0.0, {"朋友们"}, shifted("30aaaaaaaaaaab", 1023), kPrior, personal_only},
      {"negative", -0.5, {"朋友们"}, shifted("30aaaaaaaaaaab", 1023), kPrior, personal_only},
      {"whole",
       1.0,
       {"旧词", "朋友们"},
       shifted("33b55555555555b", 3168),
       0,
       {{word("世界"), shifted("92000000000001", 3170)},
        {word("中国"), shifted("30aaaaaaaaaaab", 3170)},
        {WordId::external(0), shifted("30aaaaaaaaaaab", 3168)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the catalog is made, because creation already decides by it whether recent words
    // get external ids.
    engine.set_cache_gamma(c.gamma);
    EvidenceCatalog catalog = make_catalog();
    EXPECT_EQ(std::vector<std::string>(catalog.external_words().begin(), catalog.external_words().end()),
              c.external);
    const EvidenceRow& row = row_at(catalog, "你好");
    EXPECT_EQ(row.denominator(), c.denominator);
    EXPECT_EQ(row.static_numerator(), c.static_numerator);
    EXPECT_EQ(row.extra(), c.extra);
  }
}

// A neutral row is 1 over 1 without extras, so it leaves every base weight as it is. 你好abc shows
// that counts after 你好 are not used once something else follows it.
TEST_F(EvidenceCatalogTest, ContextWithoutHistoryGetsTheNeutralRow) {
  write_history();
  EvidenceCatalog catalog = make_catalog();
  for (const std::string context : {"今天", "abc", "你好abc"}) {
    SCOPED_TRACE(context);
    const EvidenceRow& row = row_at(catalog, context);
    EXPECT_TRUE(row.is_neutral());
    EXPECT_EQ(row.denominator(), 1);
    EXPECT_EQ(row.static_numerator(), 1);
    EXPECT_TRUE(row.extra().empty());
    numeric::ExactStats stats;
    numeric::Arithmetic arithmetic(stats, nullptr);
    EXPECT_EQ(*row.static_weight<Rational>(arithmetic), Rational::one());
    EXPECT_EQ(*row.word_weight<Rational>(word("世界"), arithmetic), Rational::zero());
  }
}

// The same empty text gives two rows. After a digit the followers add 20 + 18 + 10 + 1.5 = 49.5 to
// the prior, giving 51.8333 as denominator. Otherwise the user's words are taken at a quarter, so
// a count of 50 becomes 12.5.
TEST_F(EvidenceCatalogTest, AfterADigitTheEmptyContextHoldsTheNumberFollowers) {
  runtime().personal.words = {{"中国", 50.0}};
  EvidenceCatalog catalog = make_catalog();
  const auto after_digit = catalog.at_with_digit(engine, "", true, nullptr);
  ASSERT_TRUE(after_digit.ok());
  const EvidenceRow& row = **catalog.row(*after_digit);
  // The lexicon holds 个 20, 年 18, 人 10 and 日 1.5 of the followers; the
  // user's counts stay out.
  EXPECT_EQ(row.denominator(), shifted("19eaaaaaaaaaaab", 1023));
  EXPECT_EQ(row.static_numerator(), kPrior);
  EXPECT_EQ(row.extra(), (Extra{{word("个"), shifted("5", 1076)},
                                {word("年"), shifted("9", 1075)},
                                {word("人"), shifted("5", 1075)},
                                {word("日"), shifted("3", 1073)}}));

  const auto plain = catalog.at(engine, "", nullptr);
  ASSERT_TRUE(plain.ok());
  EXPECT_NE(*plain, *after_digit);
  EXPECT_EQ((**catalog.row(*plain)).extra(), (Extra{{word("中国"), shifted("19", 1073)}}));
  // Only the empty context tells the two apart.
  EXPECT_EQ(*catalog.at_with_digit(engine, "你好", true, nullptr), *catalog.at(engine, "你好", nullptr));
  // The two empty contexts and the one shared row for 你好.
  EXPECT_EQ(catalog.row_count(), 3u);
}

// The counts 1 to 5 fall on fourteen words each, so 70 words compete for 64 places. The kept
// counts sum to 210 - 6 = 204, a quarter of which is 51, and with the prior the denominator is
// 53.3333.
TEST_F(EvidenceCatalogTest, EmptyContextTakesTheSixtyFourHeaviestWordsAtAQuarter) {
  Counts& counts = runtime().personal.words;
  for (int i = 0; i < 70; ++i) counts[ideograph_word("名", i)] = 1 + i % 5;
  // Heavier than all, but blocked, rejected or not Chinese.
  counts["坏"] = 1000;
  counts["拒绝"] = 1000;
  counts["abc"] = 1000;
  // A rejected word still gets an external id, as the checks below show; it is only kept out of
  // the empty context.
  engine.zh_choice_model_mut().rejected_candidates.insert("拒绝");
  EvidenceCatalog catalog = make_catalog();
  ASSERT_EQ(catalog.external_words().size(), 71u);
  EXPECT_EQ(catalog.external_words().back(), "拒绝");
  EXPECT_FALSE(catalog.external_id("abc"));

  // Six of the fourteen words of count 1 stay out: the last by bytes.
  Extra expected;
  for (int i = 0; i < 70; ++i) {
    // Skips i = 40, 45, 50, 55, 60 and 65, the six words of count 1 that come last by bytes. The
    // shift by 1072 in place of 1074 is the quarter.
    if (i >= 40 && i % 5 == 0) continue;
    expected.emplace(WordId::external(static_cast<std::uint32_t>(i)), mpz_class(1 + i % 5) << 1072);
  }
  const EvidenceRow& row = row_at(catalog, "");
  EXPECT_EQ(row.extra(), expected);
  EXPECT_EQ(row.denominator(), shifted("1aaaaaaaaaaaaab", 1023));
  EXPECT_EQ(row.static_numerator(), kPrior);
}

// The quarter is taken on whole mass units and rounds down: 3 units become 0 and the word is
// dropped, 7 units become 1.
TEST_F(EvidenceCatalogTest, CountsBelowFourUnitsVanishFromTheEmptyContext) {
  runtime().personal.words = {{"中国", 3 * kTiny}, {"世界", 7 * kTiny}};
  EvidenceCatalog catalog = make_catalog();
  const EvidenceRow& row = row_at(catalog, "");
  EXPECT_EQ(row.extra(), (Extra{{word("世界"), 1}}));
  EXPECT_EQ(row.denominator(), kPrior + 1);
}

// The hundred words of count 5 all fit, which leaves 156 places for the 200 words of count 1,
// filled in byte order. 中国 is in the lexicon and needs no external id, and abc and x未 are not
// wholly Chinese, so these three use up no place despite their weight.
TEST_F(EvidenceCatalogTest, CountedExternalWordsAreTheHeaviestTwoHundredFiftySix) {
  Counts& counts = runtime().personal.words;
  for (int i = 0; i < 300; ++i) counts[ideograph_word("未", i)] = i >= 200 ? 5.0 : 1.0;
  counts["中国"] = 9.0;
  counts["abc"] = 9.0;
  counts["x未"] = 9.0;
  EvidenceCatalog catalog = make_catalog();
  std::vector<std::string> expected;
  // The words come in byte order and not by weight: the light ones with i below 156 stand before
  // the heavy ones from 200 on.
  for (int i = 0; i < 300; ++i) {
    if (i < 156 || i >= 200) expected.push_back(ideograph_word("未", i));
  }
  EXPECT_EQ(std::vector<std::string>(catalog.external_words().begin(), catalog.external_words().end()),
            expected);
}

// A pair target becomes external when its count is positive, its text is Chinese and the lexicon
// lacks it. Zero and NaN counts are passed over, and a key without separator is ignored even with
// weight.
TEST_F(EvidenceCatalogTest, PairTargetsTheLexiconLacksBecomeExternalWords) {
  set_pair("你好" + kSep + "朋友们", 1.0);
  set_pair(kSep + "开心", 1.0);  // an empty context is still a target
  set_pair("你好" + kSep + "中国", 1.0);
  set_pair("你好" + kSep + "abc", 1.0);
  set_pair("你好" + kSep + "坏了", 0.0);
  set_pair("你好" + kSep + "怪事", std::nan(""));
  set_pair("x" + kSep, 0.0);  // malformed, but without weight it is never read
  set_pair("无分隔", 2.0);
  EvidenceCatalog catalog = make_catalog();
  ASSERT_EQ(std::vector<std::string>(catalog.external_words().begin(), catalog.external_words().end()),
            (std::vector<std::string>{"开心", "朋友们"}));
  EXPECT_EQ(catalog.external_id("朋友们"), 1u);
  EXPECT_FALSE(catalog.external_id("中国"));
  EXPECT_EQ(*catalog.external_word(0), "开心");
  // The two words have ids 0 and 1, so 2 is the first id out of range.
  EXPECT_EQ(catalog.external_word(2).error().message, "invalid_external_word_id");

  const format::Lexicon& lexicon = engine.assets().lexicon;
  // The lexicon answers first and the external words second. 怪事 is in neither, as its NaN count
  // gave it no id, and the lookup reports an error instead of inventing one.
  EXPECT_EQ(*catalog.id(lexicon, "中国"), word("中国"));
  EXPECT_EQ(*catalog.id(lexicon, "朋友们"), WordId::external(1));
  EXPECT_EQ(catalog.id(lexicon, "怪事").error().message, "evidence_target_missing_from_catalog");
}

// With a model attached the runtime's words and pairs are not read at all: 运行时 gets no id and the
// 8 for 中国 has no effect. The model's pair count of 2 enters whole, its usage of 4 at a quarter.
TEST_F(EvidenceCatalogTest, AnAttachedModelStandsInForTheRuntimeCounts) {
  set_pair("你好" + kSep + "运行时", 1.0);
  runtime().personal.words = {{"中国", 8.0}};
  auto model = *user_model::UserModel::create("zh", std::nullopt, std::nullopt, false, false);
  model.model_mut().personal_pairs.set_flat("你好" + kSep + "模型里", 2.0);
  model.model_mut().uni = {{"世界", 4.0}};
  engine.set_user(model);
  EvidenceCatalog catalog = make_catalog();
  ASSERT_EQ(std::vector<std::string>(catalog.external_words().begin(), catalog.external_words().end()),
            (std::vector<std::string>{"模型里"}));
  EXPECT_EQ(row_at(catalog, "你好").extra(), (Extra{{WordId::external(0), shifted("1", 1075)}}));
  EXPECT_EQ(row_at(catalog, "").extra(), (Extra{{word("世界"), shifted("1", 1074)}}));
}

// Each case breaks one input and leaves the others valid, so the error can come from that input
// only. Infinite values are refused on both sides, although a finite negative weight merely turns
// recent history off.
TEST_F(EvidenceCatalogTest, ConstructionRefusesBadGammasAndMalformedTargets) {
  struct Case {
    const char* name;
    double gamma;
    std::string pair_key;
    std::string recent_word;
    const char* error;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"NaN gamma", std::nan(""), "", "旧词", "invalid_recent_gamma"},
      {"infinite gamma", inf, "", "旧词", "invalid_recent_gamma"},
      {"negative infinite gamma", -inf, "", "旧词", "invalid_recent_gamma"},
      {"gamma above one", 1.5, "", "旧词", "invalid_recent_gamma"},
      {"empty target", 0.5, "你好" + kSep, "旧词", "invalid_evidence_target"},
      {"second separator", 0.5, "你好" + kSep + "朋" + kSep + "友", "旧词", "invalid_evidence_target"},
      {"empty recent word", 0.5, "", "", "invalid_evidence_target"},
      {"recent word with separator", 0.5, "", "旧" + kSep + "词", "invalid_evidence_target"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Pairs pile up across cases unless cleared, and a malformed one left behind would decide the
    // next case.
    runtime().personal.pairs.clear();
    if (!c.pair_key.empty()) set_pair(c.pair_key, 1.0);
    runtime().cache.words = {{c.recent_word, 1.0}};
    use_recent(c.gamma, 1.0);
    const auto made = EvidenceCatalog::create(engine, nullptr);
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().message, c.error);
  }

  // Malformed recent words are only looked at while recent history counts.
  runtime().personal.pairs.clear();
  runtime().cache.words = {{"", 1.0}};
  use_recent(0.0, 1.0);
  EXPECT_TRUE(EvidenceCatalog::create(engine, nullptr).ok());

  // Replaces the malformed recent words with valid ones, which leaves the cancelled token as the
  // reason for the failure.
  write_history();
  ImeQueryToken token;
  token.cancel();
  const auto cancelled = EvidenceCatalog::create(engine, &token);
  ASSERT_FALSE(cancelled.ok());
  EXPECT_EQ(cancelled.error().message, "cancelled");
}

// Ids count up from 0 in the order contexts are first asked for, and a neutral row takes one too.
// Clearing starts the numbering again, so an old id may then name another context, as 今天 moves
// from 1 to 0. The external words stay.
TEST_F(EvidenceCatalogTest, RowsAreNumberedPerContextUntilCleared) {
  write_history();
  EvidenceCatalog catalog = make_catalog();
  EXPECT_EQ(*catalog.at(engine, "你好", nullptr), 0u);
  EXPECT_EQ(*catalog.at(engine, "今天", nullptr), 1u);
  EXPECT_EQ(*catalog.at(engine, "你好", nullptr), 0u);
  EXPECT_EQ(catalog.row_count(), 2u);
  // Holds its own share of the row, which lets it be read after clear_rows.
  const SharedEvidenceRow first = *catalog.row(0);
  EXPECT_EQ(first.get(), catalog.row(0)->get());
  EXPECT_EQ(catalog.row(2).error().message, "invalid_evidence_id");

  catalog.clear_rows();
  EXPECT_EQ(catalog.row_count(), 0u);
  EXPECT_EQ(catalog.row(0).error().message, "invalid_evidence_id");
  EXPECT_FALSE(first->is_neutral());  // a holder keeps its row
  EXPECT_EQ(*catalog.at(engine, "今天", nullptr), 0u);
  EXPECT_TRUE((*catalog.row(0))->is_neutral());
  EXPECT_EQ(catalog.external_words().size(), 1u);
}

// A row is numbered only once it is complete. Every failure here, whether from the token, a
// missing id or the mixing weight, leaves the one earlier row with its id.
TEST_F(EvidenceCatalogTest, AFailedRowLeavesTheCatalogAsItWas) {
  write_history();
  use_recent(0.5, 1.0);
  EvidenceCatalog catalog = make_catalog();
  ASSERT_EQ(*catalog.at(engine, "今天", nullptr), 0u);

  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(catalog.at(engine, "你好", &token).error().message, "cancelled");
  // The token is read before the cache.
  EXPECT_EQ(catalog.at(engine, "今天", &token).error().message, "cancelled");

  // A Chinese word learned after the catalog was made has no id.
  set_pair("你好" + kSep + "新来的", 1.0);
  EXPECT_EQ(catalog.at(engine, "你好", nullptr).error().message, "evidence_target_missing_from_catalog");

  // The mixing weight is read again for each row that is built. 好 has no row yet, so the bad value
  // is noticed.
  for (const double gamma : {std::numeric_limits<double>::infinity(), 2.0}) {
    engine.set_cache_gamma(gamma);
    EXPECT_EQ(catalog.at(engine, "好", nullptr).error().message, "invalid_recent_gamma");
  }
  EXPECT_EQ(catalog.row_count(), 1u);
  // The weight is still 2.0 at this point, yet the kept row is returned, because a lookup that
  // finds its row does not check the weight.
  EXPECT_EQ(*catalog.at(engine, "今天", nullptr), 0u);
}

// Everything the catalog reads, filled into an engine in one order or the
// reverse, with different bucket counts, so that the hash maps yield their
// entries differently.
struct History {
  // Vectors and not maps, so that the insertion order is under the test's control.
  std::vector<std::pair<std::string, double>> personal_pairs;
  std::vector<std::pair<std::string, double>> words;
  std::vector<std::pair<std::string, double>> recent_words;
  std::vector<std::pair<std::string, double>> recent_pairs;
};

// Takes the entries by value, since it reverses them and moves the keys out while the caller's
// History is used a second time. Keys have to be unique: emplace keeps the first of two equal
// ones, and the order would then change the content.
Counts filled(std::vector<std::pair<std::string, double>> entries, bool reversed) {
  if (reversed) std::reverse(entries.begin(), entries.end());
  Counts counts;
  // Iteration order of a hash map depends on its bucket count as well as on insertion, so the two
  // fillings differ in both.
  counts.rehash(reversed ? 4096 : 1);
  for (auto& [key, value] : entries) counts.emplace(std::move(key), value);
  return counts;
}

// Total and mixing weight are the same for both engines; only the order within the maps differs.
void install(Engine& engine, const History& history, bool reversed) {
  engine::EngineRuntime& runtime = engine.runtime_mut();
  runtime.personal.pairs = user_model::PersonalPairs::from_flat(filled(history.personal_pairs, reversed));
  runtime.personal.words = filled(history.words, reversed);
  runtime.cache.words = filled(history.recent_words, reversed);
  runtime.cache.pairs = filled(history.recent_pairs, reversed);
  runtime.cache.total = 10;
  engine.set_cache_gamma(0.375);
}

// Sums in double precision depend on the order of the terms, and a cut-off among many words may
// too. The rows must show neither, so two engines with the same history in different map order
// have to agree on every integer.
TEST_F(EvidenceCatalogTest, RowsDoNotDependOnTheOrderMapsYieldTheirEntries) {
  History history;
  for (int i = 0; i < 90; ++i) {
    // The counts run from 1/16 to 26. Ninety words are more than the 64 places of the empty
    // context, so the selection is tested as well.
    const double count = std::ldexp(1.0 + (i * 37 % 11) / 16.0, i % 9 - 4);
    history.words.emplace_back(ideograph_word("名", i), count);
    // The factors 0.1, 1/3 and 0.7 have no finite binary form. They fill the low bits of the
    // counts, where a rounded sum would reveal its order.
    history.recent_words.emplace_back(ideograph_word("近", i), count * 0.1);
    if (i % 2 == 0) history.personal_pairs.emplace_back("你好" + kSep + ideograph_word("后", i), count);
    if (i % 3 == 0) history.personal_pairs.emplace_back("好" + kSep + ideograph_word("后", i), count / 3);
    if (i % 4 == 0) history.recent_pairs.emplace_back("你好" + kSep + ideograph_word("近", i), count * 0.7);
  }
  history.words.emplace_back("中国", 4.0);

  // Copied before any history is installed, so both engines share the same lexicon and word ids.
  Engine reversed_engine = engine;
  install(engine, history, false);
  install(reversed_engine, history, true);
  // Guards the premise: if both maps began with the same word, the comparison below might pass
  // without testing anything.
  ASSERT_NE(engine.runtime().personal.words.begin()->first,
            reversed_engine.runtime().personal.words.begin()->first);

  EvidenceCatalog catalog = make_catalog();
  auto reversed_made = EvidenceCatalog::create(reversed_engine, nullptr);
  ASSERT_TRUE(reversed_made.ok());
  EvidenceCatalog& reversed_catalog = *reversed_made;
  // Compared first because external ids are positions in this list; the extras of two rows can be
  // compared only if the lists agree.
  ASSERT_TRUE(std::equal(catalog.external_words().begin(), catalog.external_words().end(),
                         reversed_catalog.external_words().begin(), reversed_catalog.external_words().end()));
  for (const auto& [context, digit] : std::vector<std::pair<std::string, bool>>{
           {"你好", false}, {"世界你好", false}, {"好", false}, {"", false}, {"", true}}) {
    SCOPED_TRACE(context + (digit ? " after a digit" : ""));
    const auto id = catalog.at_with_digit(engine, context, digit, nullptr);
    const auto reversed_id = reversed_catalog.at_with_digit(reversed_engine, context, digit, nullptr);
    ASSERT_TRUE(id.ok() && reversed_id.ok());
    const EvidenceRow& row = **catalog.row(*id);
    const EvidenceRow& reversed_row = **reversed_catalog.row(*reversed_id);
    // Keeps the comparison from passing on two empty rows. 世界你好 has no pairs of its own, so its
    // row has to draw on other history.
    EXPECT_FALSE(row.is_neutral());
    EXPECT_EQ(row.denominator(), reversed_row.denominator());
    EXPECT_EQ(row.static_numerator(), reversed_row.static_numerator());
    EXPECT_EQ(row.extra(), reversed_row.extra());
  }
}

}  // namespace
}  // namespace ime::zh_prediction::evidence
