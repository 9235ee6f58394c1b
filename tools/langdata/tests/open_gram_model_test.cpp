// The reader of sunpinyin-data's model: the word table of its pinyin
// lexicon, the model as tslminfo prints it, and the installed files read
// whole.

#include <cmath>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "open_gram_model.h"

namespace tolv::langdata {
namespace {

// Lowest byte first, whatever the byte order of the machine running the test.
void put(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A pinyin lexicon file: the header (count, nodes, table offset, a fourth
// word), `filler` bytes of nodes, then the words' code points each ended by 0.
std::vector<std::uint8_t> lexicon_file(const std::vector<std::u32string>& words, std::uint32_t count,
                                       std::uint32_t filler = 8) {
  // The count is passed apart from the words so that a test can make them disagree. With the
  // default filler the table starts at 16 + 8 = 24, after four header words of four bytes each.
  std::vector<std::uint8_t> out;
  put(out, count);
  put(out, 1);
  put(out, 16 + filler);
  put(out, 0);
  // Filler that is not zero would show up as wrong text if the reader started at the nodes instead
  // of at the table offset.
  out.resize(out.size() + filler, 0xAB);
  for (const std::u32string& word : words) {
    for (const char32_t c : word) put(out, c);
    put(out, 0);
  }
  return out;
}

// A word's id is its place in the table, so an empty entry must keep its slot or later ids would
// shift. The last word lies above U+FFFF: one code point in the file, four bytes in UTF-8.
TEST(OpenGramWords, ReadTheTextOfEveryIdReservedIdsEmpty) {
  const auto words = parse_open_gram_words(lexicon_file({U"", U"，", U"你", U"你好", U"𠀀"}, 5));
  ASSERT_TRUE(words.ok()) << words.error().message;
  EXPECT_EQ(*words, (std::vector<std::string>{"", "，", "你", "你好", "𠀀"}));
}

TEST(OpenGramWords, RefuseWhatIsNoWordTable) {
  std::vector<std::uint8_t> past = lexicon_file({U"你"}, 1);
  // Byte 8 is the lowest byte of the table offset, so the offset goes from 24 to 255 in a file of
  // 32 bytes.
  past[8] = 0xFF;  // the table starts past the file's end
  std::vector<std::uint8_t> odd = lexicon_file({U"你"}, 1);
  // One byte more makes the table 9 bytes long, which is no whole number of four-byte code points.
  odd.push_back(0);
  std::vector<std::uint8_t> open = lexicon_file({U"你"}, 1);
  open.erase(open.end() - 4, open.end());  // the last word's ending 0
  // The huge count is paired with a table of 8 bytes, which could end two words at most, so it
  // must be refused like any other count that is too high. 0xD800 and 0x110000 lie just outside
  // what Unicode allows as a character, one as a surrogate and one past the end.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* error;
  } cases[] = {
      {"empty", {}, "no pinyin lexicon header"},
      {"a table past the end", past, "outside the file"},
      {"a table of part of a code point", odd, "outside the file"},
      {"more words than counted", lexicon_file({U"你", U"好"}, 1), "more words"},
      {"fewer words than counted", lexicon_file({U"你"}, 2), "fewer words"},
      {"more words counted than the table could hold", lexicon_file({U"你"}, 0x7FFFFFFF), "fewer words"},
      {"a surrogate", lexicon_file({std::u32string(1, char32_t{0xD800})}, 1), "not text"},
      {"past the last character", lexicon_file({std::u32string(1, char32_t{0x110000})}, 1), "not text"},
      {"a word without its end", open, "does not end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto words = parse_open_gram_words(c.bytes);
    ASSERT_FALSE(words.ok());
    EXPECT_NE(words.error().message.find(c.error), std::string::npos) << words.error().message;
  }
}

// Id 2 is reserved, as the model's ids of marks are.
const std::vector<std::string> kWords = {"", "你", "", "你好", "好"};

// The model as tslminfo -v -p prints one, its sections as given.
std::string printed(const std::string& unigrams, const std::string& bigrams, const std::string& trigrams) {
  // The section header's count is taken from the newlines, so each line passed in must end with
  // one. Tests that need a wrong count change the finished text instead.
  const auto count = [](const std::string& lines) {
    std::size_t n = 0;
    for (const char c : lines) n += c == '\n' ? 1 : 0;
    return std::to_string(n);
  };
  return "\\0-gram\\1\n  0.000005000001   0.000000119583 (0,0)\n\\1-gram\\" + count(unigrams) + "\n" + unigrams +
         "\\2-gram\\" + count(bigrams) + "\n" + bigrams + "\\3-gram\\" + count(trigrams) + "\n" + trigrams;
}

// The columns are id, probability and back-off. Ids 2 and 4 have no line: 2 is reserved, while 4
// is a real word that occurs only in longer n-grams.
const std::string kUnigrams =
    "        0   0.124542720616   1.484544157982 (0,0)\n"
    "        1   0.003692783415   0.500000000000 (0,0)\n"
    "        3   0.000059507318   0.180740937591 (0,3)\n";
// Context id first, then word id, sorted by both. Probabilities are plain numbers, not logarithms.
const std::string kBigrams =
    "        0         1   0.001577387098   1.000000000000 (1,1)\n"
    "        1         3   0.010000000000   1.000000000000 (1,3)\n"
    "        1         4   0.200000000000   0.900000000000 (1,4)\n";
// A trigram line has three ids and a probability but no back-off, since no longer n-gram builds on
// it.
const std::string kTrigrams = "        0         1         4   0.451391488314 (1,0)\n";

TEST(OpenGramModel, ReadsUnigramsAndBigramsAsPrinted) {
  std::istringstream in(printed(kUnigrams, kBigrams, kTrigrams));
  const auto model = parse_open_gram_model(in, kWords);
  ASSERT_TRUE(model.ok()) << model.error().message;
  // Five words from three unigram lines: the list is indexed by word id, so ids without a line
  // keep a place.
  ASSERT_EQ(model->words.size(), 5u);
  EXPECT_EQ(model->words[0].text, "") << "the sentence boundary has no text";
  EXPECT_EQ(model->words[3].text, "你好");
  EXPECT_DOUBLE_EQ(model->words[1].probability, 0.003692783415);
  EXPECT_DOUBLE_EQ(model->words[1].backoff, 0.5);
  EXPECT_EQ(model->words[4].probability, 0.0) << "a word without a unigram";
  // A back-off of one is neutral in a product, so a word with no unigram line leaves the
  // lower-order probability as it is.
  EXPECT_EQ(model->words[4].backoff, 1.0);
  // Only the bigrams count here; the trigram section is read past without adding a pair.
  ASSERT_EQ(model->pairs.size(), 3u);
  EXPECT_EQ(model->pairs[2].context, 1u);
  EXPECT_EQ(model->pairs[2].word, 4u);
  EXPECT_DOUBLE_EQ(model->pairs[2].probability, 0.2);
}

TEST(OpenGramModel, RefusesWhatIsNoPrintedModel) {
  const std::string good = printed(kUnigrams, kBigrams, kTrigrams);
  // Changes the first occurrence in a good text, so each case breaks one thing. The text searched
  // for must be present: otherwise find gives npos and replace throws.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // The order checks also cover repeats: changing id 3 to 1 gives unigram 1 twice, and changing
  // pair 1 3 to 1 4 gives that pair twice. Id 2 fails because its text is empty, id 5 because the
  // ids end at 4.
  const struct {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"empty", "", "no 0-gram section"},
      {"sections out of order", replaced("\\2-gram\\", "\\3-gram\\"), "no 2-gram section"},
      {"fewer lines than counted", replaced("\\3-gram\\1", "\\3-gram\\2"), "fewer 3-grams"},
      {"lines after the last section", good + "x\n", "after the last section"},
      {"a line of other fields", replaced("0.003692783415   0.500000000000", "0.003692783415"), "not an n-gram"},
      {"an id with no word", replaced("        3   0.0000595", "        2   0.0000595"), "no word"},
      {"an id past the words", replaced("        3   0.0000595", "        5   0.0000595"), "no word"},
      {"a probability above one", replaced("0.200000000000", "1.200000000000"), "no probability"},
      {"a back-off of zero", replaced("0.900000000000", "0.000000000000"), "no back-off"},
      {"unigrams out of order", replaced("        3   0.0000595", "        1   0.0000595"), "out of order"},
      {"bigrams out of order",
       replaced("        1         3   0.010000000000", "        1         4   0.010000000000"), "out of order"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.text);
    const auto model = parse_open_gram_model(in, kWords);
    ASSERT_FALSE(model.ok());
    EXPECT_NE(model.error().message.find(c.error), std::string::npos) << model.error().message;
  }
}

// sunpinyin-data as Debian installs it, printed by its own tool.
TEST(OpenGramModelRealData, ReadsTheInstalledModel) {
  const auto model = read_open_gram_model(TOLV_ZH_OPEN_GRAM_MODEL, TOLV_ZH_OPEN_GRAM_LEXICON);
  ASSERT_TRUE(model.ok()) << model.error().message;
  EXPECT_EQ(model->words.size(), 84'154u);
  EXPECT_EQ(model->pairs.size(), 2'500'000u);
  // emplace keeps the first word of a given text, so words with empty text share a single entry.
  // The pointers stay valid because the model is const and outlives the map.
  std::map<std::string, const BackoffModel::Word*> by_text;
  for (const BackoffModel::Word& word : model->words) by_text.emplace(word.text, &word);
  // tslminfo -v -p: "58215 0.000528117933 0.254693865776", "63076 0.000504459371 1.098457813263".
  EXPECT_DOUBLE_EQ(by_text.at("谢谢")->probability, 0.000528117933);
  EXPECT_DOUBLE_EQ(by_text.at("这些")->backoff, 1.098457813263);
  // The unigram probabilities should add up to one; the tolerance takes in the rounding of the
  // printed decimals. Words without a unigram add zero.
  double mass = 0;
  for (const BackoffModel::Word& word : model->words) mass += word.probability;
  EXPECT_NEAR(mass, 1.0, 1e-4);
}

}  // namespace
}  // namespace tolv::langdata
