/*
 * Tests the helpers that set an engine up from a tab-separated fixture text and that work out
 * source quantities as exact fractions. A fixture is applied first and the engine read back
 * afterwards, from its runtime stores or from the attached user model, as the mode line decides.
 * The field decoders are also called directly, with their exact error texts. The source tests hold
 * exact values against the intervals and catalog rows of the same source, and the shift test
 * checks bit lengths, a bit budget and cancellation.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gmpxx.h>

#include "engine/zh_prediction/source/factor_fixture.h"
#include "engine/zh_prediction/validation_support/checked_shift.h"
#include "engine/zh_prediction/validation_support/fixture.h"
#include "engine/zh_prediction/validation_support/source_views.h"
#include "text/json/json_parse.h"

namespace ime::zh_prediction::validation_support {
namespace {

using source::Context;
using source::WordId;
using source::testing::FactorTest;
using source::testing::kNi;
using source::testing::kRen;
using source::testing::kZhong;

// The bit patterns of 1.0, 2.5 and 0.25.
constexpr const char* kOne = "3FF0000000000000";
constexpr const char* kTwoAndAHalf = "4004000000000000";
// Has lower-case letters where kOne has an upper-case F, so the value decoder meets both
// spellings.
constexpr const char* kQuarter = "3fd0000000000000";

// The lines joined with LF, without a final break.
std::string rows(std::initializer_list<std::string> lines) {
  std::string text;
  // A break is added only once text holds something, so an empty first line leaves no trace: {"",
  // "a"} gives "a". A case that needs a leading empty line spells its text out.
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

// Applies fixture texts to the inherited engine and looks a pair up in either place a row may
// land, the runtime or the attached model. An absent pair gives nullopt, which keeps it apart from
// a stored 0.
class FixtureTest : public FactorTest {
 protected:
  // Passes no block list path, so a mounted model starts with an empty list.
  Status apply(const std::string& fixture) { return configure_fixture(engine, fixture, std::nullopt); }

  // 中 and 国 as hexadecimal UTF-8, in either case.
  const std::string zhong = "E4B8AD";
  const std::string guo = "e59bbd";

  std::optional<double> runtime_pair(const std::string& key) const {
    const auto& flat = engine.runtime().personal.pairs.flat();
    const auto found = flat.find(key);
    return found == flat.end() ? std::nullopt : std::optional<double>(found->second);
  }
  // Dereferences the attached model, so a test must first assert that engine.user() is not null.
  std::optional<double> model_pair(const std::string& key) const {
    const auto& flat = engine.user()->model().personal_pairs.flat();
    const auto found = flat.find(key);
    return found == flat.end() ? std::nullopt : std::optional<double>(found->second);
  }
};

// The stores are filled once, before the loop, so only the first fixture proves the reset. The
// other two show that a CRLF or LF ending the mode line adds no empty row.
TEST_F(FixtureTest, ResetsThePersonalStateBeforeTheFirstLine) {
  engine.set_cache_gamma(0.5);
  engine.runtime_mut().cache.words["中"] = 3;
  engine.runtime_mut().cache.pairs["中\x1F国"] = 3;
  engine.runtime_mut().cache.total = 4;
  engine.runtime_mut().personal.words["中"] = 3;
  engine.runtime_mut().personal.learned = 4;
  for (const char* fixture : {"mode\tvolatile", "mode\tvolatile\r\n", "mode\tvolatile\n"}) {
    SCOPED_TRACE(fixture);
    ASSERT_TRUE(apply(fixture).ok());
    EXPECT_EQ(engine.user(), nullptr);
    EXPECT_EQ(engine.cache_gamma(), 0.0);
    EXPECT_TRUE(engine.runtime().personal.pairs.flat().empty());
    EXPECT_TRUE(engine.runtime().personal.words.empty());
    EXPECT_EQ(engine.runtime().personal.learned, 0.0);
    EXPECT_TRUE(engine.runtime().cache.words.empty());
    EXPECT_TRUE(engine.runtime().cache.pairs.empty());
    EXPECT_EQ(engine.runtime().cache.total, 0.0);
  }
  // A failing fixture has reset all the same.
  engine.set_cache_gamma(0.5);
  EXPECT_FALSE(apply("").ok());
  EXPECT_EQ(engine.cache_gamma(), 0.0);
}

TEST_F(FixtureTest, VolatileRowsGoToTheRuntime) {
  // The cache_n line ends in CR, which must go before decoding, or the value would have 17
  // characters and fail the length check. A personal row joins its two texts with 0x1F, while
  // personal_raw gives the whole key in hexadecimal and so carries the 1F itself.
  const std::string fixture = rows(
      {"mode\tvolatile", "gamma\t" + std::string(kQuarter), "cache_n\t" + std::string(kOne) + "\r",
       "personal_n\t+010000000000000",  // "+" stands for a leading 0
       "personal\t" + zhong + "\t" + guo + "\t" + kOne,
       "personal_raw\t" + guo + "1F" + zhong + "\t" + kQuarter, "recent_uni\t" + zhong + "\t" + kTwoAndAHalf,
       "recent_bi\t" + zhong + "\t" + guo + "\t" + kOne, "recent_raw\t\t" + std::string(kQuarter)});
  const Status applied = apply(fixture);
  ASSERT_TRUE(applied.ok()) << applied.error().message;
  EXPECT_EQ(engine.user(), nullptr);
  EXPECT_EQ(engine.cache_gamma(), 0.25);
  EXPECT_EQ(engine.runtime().cache.total, 1.0);
  // The field reads as 0x0010000000000000: exponent field 1 and fraction 0, which is 2^-1022, the
  // smallest normal double.
  EXPECT_EQ(engine.runtime().personal.learned, std::numeric_limits<double>::min());
  EXPECT_EQ(runtime_pair("中\x1F国"), 1.0);
  EXPECT_EQ(runtime_pair("国\x1F中"), 0.25);
  EXPECT_EQ(engine.runtime().cache.words, (std::unordered_map<std::string, double>{{"中", 2.5}}));
  // The empty key comes from the recent_raw row, whose empty text field decodes to an empty string
  // instead of failing.
  EXPECT_EQ(engine.runtime().cache.pairs,
            (std::unordered_map<std::string, double>{{"中\x1F国", 1.0}, {"", 0.25}}));
}

// The same row keys as in volatile mode now fill the model, and each store is also checked for the
// absence of the other's pair. A raw key without 1F is stored as it is, here as 国 alone.
TEST_F(FixtureTest, MountedRowsGoToTheAttachedModelButFallbackRowsToTheRuntime) {
  const std::string fixture =
      rows({"mode\tmounted", "personal\t" + zhong + "\t" + guo + "\t" + kOne,
            "personal_raw\t" + guo + "\t" + kQuarter, "personal_n\t" + std::string(kTwoAndAHalf),
            "fallback_personal\t" + guo + "\t" + zhong + "\t" + kTwoAndAHalf});
  const Status applied = apply(fixture);
  ASSERT_TRUE(applied.ok()) << applied.error().message;
  ASSERT_NE(engine.user(), nullptr);
  EXPECT_EQ(model_pair("中\x1F国"), 1.0);
  EXPECT_EQ(model_pair("国"), 0.25);
  EXPECT_EQ(model_pair("国\x1F中"), std::nullopt);
  EXPECT_EQ(engine.user()->model().n, 2.5);
  EXPECT_EQ(runtime_pair("国\x1F中"), 2.5);
  EXPECT_EQ(runtime_pair("中\x1F国"), std::nullopt);
  EXPECT_EQ(engine.runtime().personal.learned, 0.0);

  // The next fixture starts over: no model, and nothing of the last one.
  ASSERT_TRUE(apply("mode\tvolatile").ok());
  EXPECT_EQ(engine.user(), nullptr);
  EXPECT_TRUE(engine.runtime().personal.pairs.flat().empty());
}

// The second call gives no path and must end with an empty list, which shows that mounting builds
// a new model and keeps nothing of the attached one.
TEST_F(FixtureTest, AMountedModelReadsTheGivenBlockList) {
  const auto block_list = folder.write("user_block.tsv", "中国\tblock_word\n");
  ASSERT_TRUE(configure_fixture(engine, "mode\tmounted", block_list).ok());
  ASSERT_NE(engine.user(), nullptr);
  EXPECT_TRUE(engine.user()->model().block_list.block_word.contains("中国"));
  ASSERT_TRUE(configure_fixture(engine, "mode\tmounted", std::nullopt).ok());
  EXPECT_TRUE(engine.user()->model().block_list.block_word.empty());
}

TEST_F(FixtureTest, RefusesMalformedFixtures) {
  struct Case {
    const char* name;
    std::string fixture;
    std::string error;
  };
  const std::string gamma = std::string("gamma\t") + kOne;
  // The expected messages pin the order of the checks. A first line with another key is a
  // misplaced mode, but a first line that has the mode key and a wrong value or field count is a
  // bad row. One break after the mode line is accepted, while two leave an empty second line that
  // matches no row. "-FF0000000000000" has 16 characters, so it passes the length check and fails
  // on its sign.
  const std::vector<Case> cases = {
      {"empty text", "", "missing fixture mode"},
      {"no mode line", gamma, "fixture mode must be first"},
      {"empty first line", "\nmode\tvolatile", "fixture mode must be first"},
      {"mode key with an unknown mode first", "mode\tdisk", "invalid fixture state row"},
      {"mode line with three fields", "mode\tvolatile\tx", "invalid fixture state row"},
      {"second mode line", "mode\tvolatile\nmode\tvolatile", "invalid fixture state row"},
      {"unknown key", "mode\tvolatile\nweight\t" + std::string(kOne), "invalid fixture state row"},
      {"wrong field count", "mode\tvolatile\npersonal\t" + std::string(kOne), "invalid fixture state row"},
      {"empty line after the mode", "mode\tvolatile\n\n", "invalid fixture state row"},
      {"odd text", "mode\tvolatile\nrecent_uni\tE4B\t" + std::string(kOne), "odd fixture UTF-8 hex"},
      {"short value", "mode\tvolatile\n" + gamma.substr(0, gamma.size() - 1),
       "fixture f64 requires 16 hexadecimal digits"},
      {"long value", "mode\tvolatile\n" + gamma + "0", "fixture f64 requires 16 hexadecimal digits"},
      {"negative value", "mode\tvolatile\ngamma\t-FF0000000000000", "invalid digit found in string"},
      // The texts are decoded before the value, so the text's error wins.
      {"text before value", "mode\tvolatile\nrecent_uni\tzz\tshort", "invalid digit found in string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Status applied = apply(c.fixture);
    ASSERT_FALSE(applied.ok());
    EXPECT_EQ(applied.error().message, c.error);
  }
}

// Rows take effect one by one with no rollback: the gamma row has set 1.0 by the time the cache_n
// value is refused.
TEST_F(FixtureTest, KeepsTheLinesBeforeAFailure) {
  const std::string fixture = std::string("mode\tvolatile\ngamma\t") + kOne + "\ncache_n\tnope";
  ASSERT_FALSE(apply(fixture).ok());
  EXPECT_EQ(engine.cache_gamma(), 1.0);
}

TEST(FixtureFields, DecodeHexadecimalTexts) {
  struct Case {
    const char* field;
    std::optional<std::string> text;
    std::string error;
  };
  // Each pair of characters is parsed as a number that may start with a plus, so "+4+1" gives the
  // bytes 4 and 1, while "++" has no digit. The bytes must then form valid UTF-8, and the index in
  // a message counts decoded bytes: in "41E4B8" the byte 41 is complete, so the cut sequence
  // starts at 1. In "E4B841" the byte 41 cannot continue E4 B8, so two bytes are invalid.
  const std::vector<Case> cases = {
      {"", std::string(), ""},
      {"E4B8AD", std::string("中"), ""},
      {"e4b8ad", std::string("中"), ""},
      {"+4+1", std::string("\x04\x01"), ""},
      {"E4B", std::nullopt, "odd fixture UTF-8 hex"},
      {"E4B8", std::nullopt, "incomplete utf-8 byte sequence from index 0"},
      {"41E4B8", std::nullopt, "incomplete utf-8 byte sequence from index 1"},
      {"41E441", std::nullopt, "invalid utf-8 sequence of 1 bytes from index 1"},
      {"E4B841", std::nullopt, "invalid utf-8 sequence of 2 bytes from index 0"},
      {"FF", std::nullopt, "invalid utf-8 sequence of 1 bytes from index 0"},
      {"EDA080", std::nullopt, "invalid utf-8 sequence of 1 bytes from index 0"},  // a surrogate
      {"4G", std::nullopt, "invalid digit found in string"},
      {"-1", std::nullopt, "invalid digit found in string"},
      {"++", std::nullopt, "invalid digit found in string"},
      // A pair that splits a character: é is two bytes of the field.
      {"\xC3\xA9", std::nullopt, "invalid digit found in string"},
      {"4\xC3\xA9\x34", std::nullopt, "incomplete utf-8 byte sequence from index 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const Result<std::string> text = configure_fixture.text(c.field);
    // An empty expected text still counts as a success, since the optional holds a value. Only
    // nullopt marks a case that must fail.
    if (c.text) {
      ASSERT_TRUE(text.ok()) << text.error().message;
      EXPECT_EQ(*text, *c.text);
    } else {
      ASSERT_FALSE(text.ok());
      EXPECT_EQ(text.error().message, c.error);
    }
  }
}

TEST(FixtureFields, DecodeBitPatterns) {
  EXPECT_EQ(ConfigureFixture::value(kOne).value(), 1.0);
  EXPECT_EQ(ConfigureFixture::value("+000000000000001").value(), std::bit_cast<double>(std::uint64_t{1}));
  // A NaN is unequal even to itself, so the bits are compared. This also shows that the low
  // payload bit survives decoding.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(ConfigureFixture::value("7ff8000000000001").value()),
            0x7ff8000000000001u);
  EXPECT_EQ(ConfigureFixture::value("3FF000000000000").error().message,
            "fixture f64 requires 16 hexadecimal digits");
  EXPECT_EQ(ConfigureFixture::value("3FF00000000000000").error().message,
            "fixture f64 requires 16 hexadecimal digits");
  EXPECT_EQ(ConfigureFixture::value("3FF000000000000x").error().message, "invalid digit found in string");
}

class SourceViewsTest : public FactorTest {
 protected:
  // Adds without rounding, so totals of the same mass split in different ways can be compared with
  // plain equality. An empty list gives 0.
  numeric::Rational sum(const std::vector<numeric::Rational>& terms) {
    numeric::Rational total = fraction(0, 1);
    for (const auto& term : terms) total = numeric::Rational::plus(total, term, arithmetic).value();
    return total;
  }
};

// Checks the exact buckets in two independent ways: each mass must lie within the interval the
// source reports for that character, and the masses together must equal the summed exact
// probabilities of the words that extend the prefix.
TEST_F(SourceViewsTest, ExactBucketsSumTheExactProbabilitiesOfTheExtensions) {
  struct Case {
    const char* name;
    std::uint64_t evidence;
    Context context;
    std::string prefix;
  };
  const std::vector<Case> cases = {
      {"every word after 你", neutral, {std::nullopt, kNi}, ""},
      {"extensions of 你", neutral, {std::nullopt, kNi}, "你"},
      {"after 中 你", neutral, {kZhong, kNi}, "你"},
      {"no unigram weight", neutral, {std::nullopt, kRen}, "中"},
      {"personal evidence over every word", personal, {std::nullopt, kZhong}, ""},
      {"an external word", personal, {std::nullopt, kZhong}, "朋"},
  };
  // Lexicon words 0..8 and the external word 朋友.
  std::vector<WordId> words = {source::testing::kPengyou};
  for (std::uint32_t id = 0; id < 9; ++id) words.push_back(WordId::lexicon(id));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto buckets = exact_buckets(*source, c.evidence, c.context, c.prefix, std::nullopt, arithmetic);
    ASSERT_TRUE(buckets.ok()) << buckets.error().message;
    const auto intervals = source->buckets(c.evidence, c.context, c.prefix, std::nullopt, nullptr);
    ASSERT_TRUE(intervals.ok());
    // Equal sizes, together with the contains check on each character below, mean that both maps
    // have the same keys.
    ASSERT_EQ(buckets->size(), intervals->size());
    std::vector<numeric::Rational> masses;
    for (const auto& [character, mass] : *buckets) {
      ASSERT_TRUE(intervals->contains(character));
      EXPECT_TRUE(encloses(intervals->at(character), mass));
      masses.push_back(mass);
    }
    std::vector<numeric::Rational> probabilities;
    for (const WordId word : words) {
      const std::string text(source->surface(word).value());
      // Only a word longer than the prefix has a next character and so a bucket. The sizes are in
      // bytes: for the prefix 朋, 朋友 has 6 bytes against 3 and counts, but a word equal to the
      // prefix is left out.
      if (text.size() <= c.prefix.size() || !text.starts_with(c.prefix)) continue;
      const auto q = exact_q(*source, c.evidence, c.context, word, arithmetic);
      ASSERT_TRUE(q.ok()) << q.error().message;
      probabilities.push_back(*q);
    }
    EXPECT_EQ(sum(masses), sum(probabilities));
  }
}

TEST_F(SourceViewsTest, ExactBucketsOfEveryFirstCharacterAreTheKnownFractions) {
  const auto buckets = exact_buckets(*source, neutral, {std::nullopt, kNi}, "", std::nullopt, arithmetic);
  ASSERT_TRUE(buckets.ok());
  // Over the denominator 30 these are 5, 2, 22 and 1, which add up to 1: with an empty prefix the
  // buckets share out the whole probability.
  const std::map<char32_t, numeric::Rational> expected = {
      {U'中', fraction(1, 6)}, {U'人', fraction(1, 15)}, {U'你', fraction(11, 15)}, {U'好', fraction(1, 30)}};
  EXPECT_EQ(*buckets, expected);
}

TEST_F(SourceViewsTest, ExactViewsPassFailuresThrough) {
  // Evidence ids start at 0, so the row count is the first id without a row. Likewise the lexicon
  // id 99 lies beyond the words 0 to 8.
  const std::uint64_t missing = source->catalog().row_count();
  EXPECT_EQ(
      exact_buckets(*source, missing, {std::nullopt, kNi}, "", std::nullopt, arithmetic).error().message,
      "invalid_evidence_id");
  EXPECT_EQ(exact_q(*source, neutral, {std::nullopt, kNi}, WordId::lexicon(99), arithmetic).error().message,
            "invalid_target_word_id");
}

TEST_F(SourceViewsTest, EvidenceRowJsonHoldsTheRowInHexadecimal) {
  const auto json = evidence_row_json(*source, "中", nullptr);
  ASSERT_TRUE(json.ok()) << json.error().message;
  const auto parsed = json::parse(*json);
  ASSERT_TRUE(parsed && parsed->is_object());
  const evidence::SharedEvidenceRow row = source->catalog().row(personal).value();
  // Members are gathered whatever their names, so an unexpected or absent one fails the map
  // comparison. The maps sort their keys, which is why the order of the extra words is checked on
  // the JSON text itself.
  std::map<std::string, std::string> fields;
  std::map<std::string, std::string> extra;
  for (const auto& member : parsed->as_object()) {
    if (member.key == "extra") {
      for (const auto& word : member.value.as_object()) extra[word.key] = word.value.as_string();
    } else if (member.value.is_string()) {
      fields[member.key] = member.value.as_string();
    } else {
      // The id is the one numeric member. It goes through an integer, as std::to_string of a
      // double would append decimals.
      fields[member.key] = std::to_string(static_cast<std::uint64_t>(member.value.as_number()));
    }
  }
  EXPECT_EQ(fields, (std::map<std::string, std::string>{
                        {"evidence_id", std::to_string(personal)},
                        {"denominator_hex", row->denominator().get_str(16)},
                        {"static_numerator_hex", row->static_numerator().get_str(16)}}));
  EXPECT_EQ(extra, (std::map<std::string, std::string>{
                       {"中国", row->extra().at(source::testing::kZhongguo).get_str(16)},
                       {"朋友", row->extra().at(source::testing::kPengyou).get_str(16)}}));
  // The words follow their ids: lexicon words before external ones.
  EXPECT_LT(json->find("中国"), json->find("朋友"));
}

TEST_F(SourceViewsTest, EvidenceRowJsonOfAContextWithoutHistoryIsNeutral) {
  // Comparing the whole text also fixes the order of the members and the empty extra object.
  EXPECT_EQ(evidence_row_json(*source, "人", nullptr).value(),
            "{\"evidence_id\":" + std::to_string(neutral) +
                ",\"denominator_hex\":\"1\",\"static_numerator_hex\":\"1\",\"extra\":{}}");
  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(evidence_row_json(*source, "中", &token).error().message, "cancelled");
}

// 朋 and 友 are missing because 朋友 is an external word and not part of the lexicon.
TEST_F(SourceViewsTest, FixtureCharactersAreThoseOfTheLexiconWords) {
  EXPECT_EQ(fixture_characters(*source),
            (std::set<char32_t>{U'中', U'国', U'文', U'人', U'你', U'们', U'好', U'吗'}));
}

TEST_F(SourceViewsTest, BlockedNextWordsMustBeMasked) {
  EXPECT_TRUE(block_next_word_subset(*source));
  ASSERT_TRUE(
      engine.load_blocklist(folder.write("zh_block.tsv", "中 国\tblock_word\n你 好\tblock_assoc\n")).ok());
  EXPECT_TRUE(block_next_word_subset(*source));
  engine::SideTables& side = engine.shared_assets()->side;
  // Writes to the side table directly, bypassing load_blocklist, so the pair is listed as blocked
  // with no mask to match it.
  side.block_word_pairs["中"].insert("文");
  EXPECT_FALSE(block_next_word_subset(*source));
  side.block_word_pairs["中"].erase("文");
  // The first pair is erased before this one goes in, so the second failure rests on 人 alone, a
  // previous word for which the loaded list has no pair.
  side.block_word_pairs["人"].insert("中");
  EXPECT_FALSE(block_next_word_subset(*source));
}

TEST(CheckedShift, GivesTheBitLengthOrTheArithmeticsError) {
  struct Case {
    mpz_class integer;
    std::uint64_t shift;
    std::optional<std::uint64_t> bits;
    std::optional<std::uint64_t> budget;
    std::string error;
  };
  // Shifting adds its distance to the bit length: 1 has one bit, so 1 << 1074 has 1075. Zero stays
  // at 0 bits however far it is shifted, and 5 is 101 in binary, 3 bits. 1 << 64 would need 65
  // bits, more than the budget of 32.
  const std::vector<Case> cases = {
      {1, 1074, 1075, std::nullopt, ""},
      {0, 1000000, 0, std::nullopt, ""},
      {5, 0, 3, std::nullopt, ""},
      {1, 64, std::nullopt, 32, "budget_exceeded_exact_bits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.integer.get_str() + " << " + std::to_string(c.shift));
    // Each case gets its own stats, so no limit carries over to the next. A nullopt limit lets the
    // 1075 bits pass.
    numeric::ExactStats stats;
    stats.max_bits_limit = c.budget;
    numeric::Arithmetic arithmetic(stats, nullptr);
    const Result<std::uint64_t> bits = checked_shift_fixture(c.integer, c.shift, arithmetic);
    if (c.bits) {
      ASSERT_TRUE(bits.ok()) << bits.error().message;
      EXPECT_EQ(*bits, *c.bits);
    } else {
      ASSERT_FALSE(bits.ok());
      EXPECT_EQ(bits.error().message, c.error);
    }
  }
  ImeQueryToken token;
  token.cancel();
  numeric::ExactStats stats;
  numeric::Arithmetic cancelled(stats, &token);
  // The shift is tiny and has no budget, which leaves the cancelled token as the reason for the
  // error.
  EXPECT_EQ(checked_shift_fixture(1, 1, cancelled).error().message, "cancelled");
}

}  // namespace
}  // namespace ime::zh_prediction::validation_support
