/*
 * Checks the table that holds, for each word, the natural log of every reading's share of the
 * word's total weight. parse reads lines of word, reading and weight, finds the word through a
 * lookup and the reading through the syllable table, and counts accepted and skipped lines. A
 * lookup that finds nothing gives 0.0, the log of a full share, so missing data costs a word
 * nothing. The last tests take the table through its byte block and back, and damage that block.
 */
#include "chinese/zh_lattice/zh_readings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/keyed_block.h"

namespace ime::zh_lattice {
namespace {

const pinyin::SyllableTable& table() {
  static const pinyin::SyllableTable instance;
  return instance;
}

// A lexicon of a few words, ids by position.
WordLookup lexicon() {
  // Static, because the returned lambda captures nothing and still reads the list after this
  // function has ended. The ids used in the tests are positions here, 0 to 3.
  static const std::vector<std::string> words = {"中国", "行", "长", "绿"};
  return [](std::string_view text) -> std::optional<std::uint32_t> {
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (words[i] == text) return static_cast<std::uint32_t>(i);
    }
    return std::nullopt;
  };
}

TEST(ZhReadings, SumsWeightsPerReadingAndStoresLogShares) {
  const auto parsed =
      ZhReadings::parse("行\txing\t1\n行\txing\t3\n行\thang\t4\n中国\tzhong'guo\t120\n", lexicon(), table());
  EXPECT_EQ(parsed.accepted, 4u);
  EXPECT_EQ(parsed.skipped, 0u);
  // The two xing lines add up to 4 and hang has 4, so each has 4/8 of the word.
  EXPECT_EQ(parsed.readings.reading_ln(1, "xing"), std::log(0.5));
  EXPECT_EQ(parsed.readings.reading_ln(1, "hang"), std::log(0.5));
  EXPECT_EQ(parsed.readings.reading_ln(0, "zhong'guo"), 0.0) << "a single reading has the whole share";
  // xin is the beginning of the stored xing, so this also shows that a partial match does not
  // count.
  EXPECT_EQ(parsed.readings.reading_ln(1, "xin"), 0.0) << "an unknown reading is no penalty";
  EXPECT_EQ(parsed.readings.reading_ln(2, "chang"), 0.0) << "a word without readings is no penalty";
}

TEST(ZhReadings, FindsEveryReadingOfWordsListedOutOfOrder) {
  // Words interleaved and readings out of alphabetical order.
  const auto parsed = ZhReadings::parse(
      "绿\tlv\t1\n长\tzhang\t1\n行\txing\t2\n绿\tlu\t3\n行\thang\t1\n长\tchang\t3\n行\theng\t1\n", lexicon(),
      table());
  ASSERT_EQ(parsed.accepted, 7u);
  // Four words are in the lexicon, but the first one has no line here and is not counted.
  EXPECT_EQ(parsed.readings.word_count(), 3u);
  struct Case {
    std::uint32_t word;
    const char* reading;
    double ln;
  };
  // The weights of each word add up to 4, for example 2, 1 and 1 for word 1, which gives 1/2, 1/4
  // and 1/4. The rows expecting 0.0 are a beginning of a stored reading, a word without readings
  // and an id past the lexicon.
  for (const Case& c :
       {Case{3, "lv", std::log(0.25)}, Case{3, "lu", std::log(0.75)}, Case{2, "zhang", std::log(0.25)},
        Case{2, "chang", std::log(0.75)}, Case{1, "xing", std::log(0.5)}, Case{1, "hang", std::log(0.25)},
        Case{1, "heng", std::log(0.25)}, Case{1, "he", 0.0}, Case{0, "zhong'guo", 0.0},
        Case{99, "xing", 0.0}}) {
    EXPECT_EQ(parsed.readings.reading_ln(c.word, c.reading), c.ln) << c.word << ' ' << c.reading;
  }
}

TEST(ZhReadings, FindsEachOfManyReadingsOfOneWord) {
  // The readings are not in alphabetical order, and their weights 1 to 8 add up to 36. Each share
  // is different, so a lookup that lands on a neighbouring reading is noticed.
  const std::vector<std::string> readings = {"zhong", "an", "xing", "ba", "hang", "ai", "zhang", "heng"};
  std::string text;
  for (std::size_t i = 0; i < readings.size(); ++i)
    text += "行\t" + readings[i] + '\t' + std::to_string(i + 1) + '\n';
  const auto parsed = ZhReadings::parse(text, lexicon(), table());
  for (std::size_t i = 0; i < readings.size(); ++i) {
    EXPECT_EQ(parsed.readings.reading_ln(1, readings[i]), std::log(static_cast<double>(i + 1) / 36.0))
        << readings[i];
  }
  // In alphabetical order these fall before the first stored reading, between two of them and
  // after the last; the empty reading is tried as well.
  for (const char* absent : {"a", "bai", "zzz", ""})
    EXPECT_EQ(parsed.readings.reading_ln(1, absent), 0.0) << absent;
}

TEST(ZhReadings, CountsTheEntriesOfEachCanonicalSyllable) {
  const auto parsed = ZhReadings::parse(
      "行\txing\t1\n行\txing\t3\n行\thang\t4\n中国\tzhong'guo\t120\n绿\tlv\t1\n", lexicon(), table());
  EXPECT_EQ(parsed.readings.syllable_entries("xing"), 1u) << "one entry however often it is listed";
  EXPECT_EQ(parsed.readings.syllable_entries("guo"), 1u);
  EXPECT_EQ(parsed.readings.syllable_entries("lv"), 1u);
  // Entries are counted for single syllables: this reading counts once for zhong and once for guo,
  // and nothing is kept under the joined spelling.
  EXPECT_EQ(parsed.readings.syllable_entries("zhong'guo"), 0u);
  EXPECT_EQ(parsed.readings.syllable_entries("chang"), 0u);
}

TEST(ZhReadings, SkipsMalformedLines) {
  struct Case {
    const char* name;
    std::string line;
  };
  // Apart from the empty line, each case spoils one thing in a line that would otherwise be
  // accepted, so the skip can be put down to the named defect.
  const Case cases[] = {
      {"zero weight", "长\tchang\t0"},          {"negative weight", "长\tchang\t-2"},
      {"infinite weight", "长\tchang\tinf"},    {"not a number", "长\tchang\tnan"},
      {"text weight", "长\tchang\tmany"},       {"trailing junk", "长\tchang\t2x"},
      {"empty weight", "长\tchang\t"},          {"two fields", "长\tchang"},
      {"four fields", "长\tchang\t2\tx"},       {"unknown word", "短\tduan\t2"},
      {"unknown syllable", "长\tchagn\t2"},     {"empty piece", "中国\tzhong''guo\t2"},
      {"trailing apostrophe", "长\tchang'\t2"}, {"upper case", "长\tChang\t2"},
      {"padded word", " 长\tchang\t2"},         {"empty line", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The feed ends the line and does not start another, so exactly one skipped line is expected,
    // even when the line is empty.
    const auto parsed = ZhReadings::parse(c.line + "\n", lexicon(), table());
    EXPECT_EQ(parsed.accepted, 0u);
    EXPECT_EQ(parsed.skipped, 1u);
    EXPECT_TRUE(parsed.readings.empty());
  }
}

TEST(ZhReadings, RewritesVariantPiecesCanonically) {
  // lue is a variant that is stored as lve, while lv is a reading of its own, so each has 1 of 2.
  // The weight +1e2 shows that a plus sign and an exponent are accepted.
  const auto parsed = ZhReadings::parse("绿\tlue\t1\n绿\tlv\t1\n长\tzhang\t+1e2\n", lexicon(), table());
  EXPECT_EQ(parsed.accepted, 3u);
  EXPECT_EQ(parsed.readings.reading_ln(3, "lve"), std::log(0.5));
  EXPECT_EQ(parsed.readings.reading_ln(3, "lue"), 0.0) << "only canonical readings are stored";
  EXPECT_EQ(parsed.readings.reading_ln(2, "zhang"), 0.0);
  EXPECT_EQ(parsed.readings.word_count(), 2u);
}

TEST(ZhReadings, ReadsLinesWithCarriageReturnsAndWithoutAFinalFeed) {
  const auto parsed = ZhReadings::parse("行\txing\t1\r\n行\thang\t3", lexicon(), table());
  EXPECT_EQ(parsed.accepted, 2u);
  // A weight of 3 out of 4 needs both lines: the first with its carriage return dropped from the
  // weight, the second without a feed at its end.
  EXPECT_EQ(parsed.readings.reading_ln(1, "hang"), std::log(0.75));
}

TEST(ZhReadings, ReadingBySyllableIdsHonoursTheToken) {
  // One stored reading is the beginning of the other, with weights 1 and 3. The ids below spell
  // the longer one, so the answer must be 1/4 and not 3/4.
  const auto parsed = ZhReadings::parse("中国\tzhong'guo\t1\n中国\tzhong'gu\t3\n", lexicon(), table());
  const std::vector<pinyin::Sid> zhongguo = {*table().sid_of("zhong"), *table().sid_of("guo")};
  auto value = parsed.readings.reading_sids_ln_controlled(table(), 0, zhongguo, nullptr);
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(*value, std::log(0.25));
  // Word 3 has no readings in this table, which is a valid answer of 0.0 and not an error.
  auto missing = parsed.readings.reading_sids_ln_controlled(table(), 3, zhongguo, nullptr);
  ASSERT_TRUE(missing.ok());
  EXPECT_EQ(*missing, 0.0);
  ImeQueryToken token;
  token.cancel();
  // Cancelling gives an error, so a caller can tell it from the 0.0 of a missing reading.
  EXPECT_FALSE(parsed.readings.reading_sids_ln_controlled(table(), 0, zhongguo, &token).ok());
}

TEST(ZhReadings, ATableReadFromItsBlockGivesEveryValueToTheBit) {
  const auto parsed = ZhReadings::parse("行\txing\t1\n行\txing\t3\n行\thang\t4\n中国\tzhong'guo\t120\n绿\tlv\t0.25\n",
                                        lexicon(), table());
  // Copies the bytes into a shared vector of their own, which is then passed both as the bytes to
  // read and as a shared pointer.
  const auto block = std::make_shared<const std::vector<std::uint8_t>>(parsed.readings.block().begin(),
                                                                       parsed.readings.block().end());
  const auto read = ZhReadings::from_block(*block, block);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->word_count(), 3u);
  for (const auto& [word, reading] : std::vector<std::pair<std::uint32_t, std::string>>{
           {1, "xing"}, {1, "hang"}, {1, "xin"}, {0, "zhong'guo"}, {3, "lv"}, {2, "chang"}, {9, "a"}}) {
    SCOPED_TRACE(reading);
    // The bits are compared because == would take 0.0 and -0.0 for equal.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read->reading_ln(word, reading)),
              std::bit_cast<std::uint64_t>(parsed.readings.reading_ln(word, reading)));
  }
  EXPECT_EQ(read->syllable_entries("xing"), 1u);
  EXPECT_EQ(read->syllable_entries("zhong"), 1u);

  const ZhReadings none;
  const auto empty = ZhReadings::from_block(none.block(), nullptr);
  ASSERT_TRUE(empty) << "a table without readings has a block too";
  EXPECT_TRUE(empty->empty());
}

TEST(ZhReadings, ABlockWithAnEntryOutsideItOrAValueThatIsNoLogShareIsRefused) {
  const auto parsed = ZhReadings::parse("行\txing\t1\n行\thang\t3\n", lexicon(), table());
  // Offsets are measured in this copy and then used in the damaged copies, which have the same
  // layout.
  const std::vector<std::uint8_t> good(parsed.readings.block().begin(), parsed.readings.block().end());
  const auto parts = KeyedBlock::view(good);
  ASSERT_TRUE(parts);
  // Entries are 16 bytes: offset and length in the spellings, then the value.
  const std::size_t entries = static_cast<std::size_t>(parts->get("entries").data() - good.data());
  const std::size_t first_entry = static_cast<std::size_t>(parts->get("first_entry").data() - good.data());
  // Writes the value low byte first whatever the byte order of the machine, as the block stores
  // it.
  const auto set_double = [](std::vector<std::uint8_t>& b, std::size_t at, double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  };
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
  };
  // Byte 4 of an entry is the low byte of its length, so 0xff asks for 255 bytes of a few short
  // spellings. A share is at most 1 and its log at most 0, which rules out 0.5. The table has two
  // entries, so a first entry of 9 lies past them.
  const Case cases[] = {
      {"an entry beyond the spellings", [&](auto& b) { b[entries + 4] = 0xff; }},
      {"a positive value", [&](auto& b) { set_double(b, entries + 8, 0.5); }},
      {"a value that is not a number", [&](auto& b) { set_double(b, entries + 8, std::nan("")); }},
      {"an infinite value", [&](auto& b) { set_double(b, entries + 8, -std::numeric_limits<double>::infinity()); }},
      {"a first entry beyond the entries", [&](auto& b) { b[first_entry + 4] = 9; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps the damage from adding up.
    auto damaged = std::make_shared<std::vector<std::uint8_t>>(good);
    c.damage(*damaged);
    EXPECT_FALSE(ZhReadings::from_block(*damaged, damaged));
  }
}

}  // namespace
}  // namespace ime::zh_lattice
