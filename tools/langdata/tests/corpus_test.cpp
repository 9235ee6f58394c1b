// The corpus readers on small files of the real shapes, the counting of
// words and the weights made from the counts.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corpus.h"
#include "corpus_text.h"
#include "script_letters.h"
#include "uyghur_spelling.h"
#include "word_weights.h"

namespace tolv::langdata {
namespace {

using namespace std::string_literals;

// A message catalogue of (source, translation) pairs, the header first, in
// either byte order.
std::string catalogue(const std::vector<std::pair<std::string, std::string>>& messages, bool big_endian) {
  // Lays out a gettext MO file: a header of seven 32-bit words, a table of lengths and offsets for
  // the sources, one for the translations, then the strings. With 4 messages the tables start at
  // 28 and 28 + 32 = 60, and the strings at 92.
  std::string out;
  const auto word = [&](std::uint32_t value) {
    // Writes the highest byte first for big endian and the lowest first otherwise: 0x01020304 goes
    // out as 01 02 03 04 or as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * (big_endian ? 3 - i : i)));
  };
  const auto count = static_cast<std::uint32_t>(messages.size());
  const std::uint32_t sources = 28;
  const std::uint32_t translations = sources + 8 * count;
  const std::uint32_t strings = translations + 8 * count;
  word(0x950412de);
  // The format revision, major in the upper half and minor in the lower.
  word(0);
  word(count);
  word(sources);
  word(translations);
  // The size and the offset of the optional hash table, which this catalogue does not have.
  word(0);
  word(0);
  std::string blob;
  // All sources come before all translations, in the order of the two tables, so each pass fills
  // one table while the strings gather in blob.
  for (const bool translation : {false, true}) {
    for (const auto& [source, target] : messages) {
      const std::string& text = translation ? target : source;
      // The length leaves out the closing NUL added below, but it counts a NUL inside the text,
      // which separates plural forms.
      word(static_cast<std::uint32_t>(text.size()));
      // Offsets count from the start of the file, so the start of the string area is added to the
      // position within blob.
      word(strings + static_cast<std::uint32_t>(blob.size()));
      blob += text;
      blob += '\0';
    }
  }
  return out + blob;
}

TEST(CatalogueTexts, ReadsTranslationsOrSourcesInEitherByteOrder) {
  // Covers the header under the empty source, which must yield no text, the "_" and "~" marks of
  // access keys, a context that ends at \x04, and plural forms. The plural strings need the s
  // suffix, as a plain literal would end at its first NUL.
  const std::vector<std::pair<std::string, std::string>> messages = {
      {"", "Content-Type: text/plain; charset=UTF-8\n"},
      {"_Open", "_Нээх"},
      {"menu\x04~Save", "~Хадгалах"},
      {"%d file\0%d files"s, "%d файл\0%d файлууд"s},
  };
  for (const bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian);
    const std::string bytes = catalogue(messages, big_endian);
    const auto translations = catalogue_texts(bytes, CatalogueSide::kTranslations);
    ASSERT_TRUE(translations.ok()) << translations.error().message;
    // Four messages give four texts: the header drops out and the plural message splits in two.
    EXPECT_EQ(*translations, (std::vector<std::string>{"Нээх", "Хадгалах", "%d файл", "%d файлууд"}));
    const auto sources = catalogue_texts(bytes, CatalogueSide::kSources);
    ASSERT_TRUE(sources.ok());
    EXPECT_EQ(*sources, (std::vector<std::string>{"Open", "Save", "%d file", "%d files"}));
  }
}

TEST(CatalogueTexts, RefusesWhatIsNoCatalogue) {
  const std::string good = catalogue({{"", "header"}, {"a", "b"}}, false);
  std::string past_end = good;
  // The second source entry starts at 28 + 8 = 36 and its offset fills bytes 40 to 43; in little
  // endian, byte 43 is the highest.
  past_end[28 + 8 + 7] = '\x7f';  // the second source string's offset points far past the end
  std::string wrong_magic = good;
  wrong_magic[0] = 'x';
  std::string revision = good;
  // The revision fills bytes 4 to 7, and in little endian byte 6 is the low byte of its major
  // half.
  revision[6] = '\x02';  // major revision 2
  // The first text ends inside the 28-byte header. The last ends at byte 52, within the
  // translation table, which runs from 44 to 60.
  for (const std::string& bytes :
       {good.substr(0, 20), wrong_magic, revision, past_end, good.substr(0, 28 + 8 * 3)}) {
    EXPECT_FALSE(catalogue_texts(bytes, CatalogueSide::kTranslations).ok());
  }
}

TEST(XmlTexts, TakesElementTextsWithEntitiesDecoded) {
  const auto texts = xml_texts(
      "<?xml version=\"1.0\"?>\n<!-- a comment with <tags> -->\n<ldml>\n"
      "  <annotation cp=\"🐶\">dog | face &amp; pet</annotation>\n"
      "  <x>&#1178;&#x049b; &unknown; &#xZZ;</x><empty/>\n</ldml>");
  // Whitespace between elements gives no text and the tags inside the comment are not read.
  // Decimal and hexadecimal references are decoded, while unknown or malformed ones stay as
  // written.
  EXPECT_EQ(texts, (std::vector<std::string>{"dog | face & pet", "Ққ &unknown; &#xZZ;"}));
  // Text before a tag that never closes is kept, with its trailing space, and the broken tag is
  // dropped.
  EXPECT_EQ(xml_texts("text <unclosed"), (std::vector<std::string>{"text "}));
}

TEST(FortuneTexts, SplitsAtPercentLines) {
  // Empty and blank sayings vanish, a carriage return before the line feed goes, and a last line
  // without a line feed gets one.
  EXPECT_EQ(fortune_texts("One saying.\n%\nTwo\nlines.\r\n%\n%\n  \n%\nLast, no line feed"),
            (std::vector<std::string>{"One saying.\n", "Two\nlines.\n", "Last, no line feed\n"}));
}

TEST(CountWords, CountsWordsOfTheTextsNotHeldOut) {
  Corpus corpus;
  // The 10th and the 20th text are held out.
  for (int i = 0; i < 20; ++i)
    corpus.texts.push_back(i % 10 == 9 ? "held out" : "the cat, %s and $(ARG1) $ARG don\u2019t 'cat' cat's'");
  const WordCounts counts = count_words(corpus, is_english_letter);
  EXPECT_EQ(counts.texts_counted, 18u);
  EXPECT_EQ(counts.texts_held_out, 2u);
  // Twice in each of the 18 counted texts: once bare and once with the quotes around it taken off.
  EXPECT_EQ(counts.counts.at("cat"), 36u);
  EXPECT_EQ(counts.counts.at("cat's"), 18u);
  // The text writes this word with the curly apostrophe U+2019, and it is counted under the
  // straight one.
  EXPECT_EQ(counts.counts.at("don't"), 18u);
  EXPECT_EQ(counts.counts.at("the"), 18u);
  EXPECT_EQ(counts.counts.at("ARG"), 18u);  // "(" stands between "$" and the word
  EXPECT_FALSE(counts.counts.contains("held"));
  EXPECT_FALSE(counts.counts.contains("s"));  // placeholders
  // Seven words a text: the, cat, and, ARG, don't, cat, cat's. The placeholders %s and $ARG add
  // none.
  EXPECT_EQ(counts.tokens, 18u * 7);
}

// Only the held-out texts are measured, split into words as they are counted.
TEST(HeldOutCoverage, MeasuresTheRunningWordsOfTheHeldOutTexts) {
  Corpus corpus;
  for (int i = 0; i < 20; ++i) corpus.texts.push_back(i % 10 == 9 ? "the cat, the %s don't" : "cat cat cat");
  const HeldOutCoverage coverage =
      held_out_coverage(corpus, is_english_letter, [](const std::string& word) { return word == "the"; });
  EXPECT_EQ(coverage.tokens, 2u * 4);  // the, cat, the, don't: no placeholder
  // The predicate holds only "the", which stands twice in each of the two held-out texts.
  EXPECT_EQ(coverage.held, 2u * 2);
  EXPECT_EQ(held_share(coverage), "4 (50.0 %)");
  // With no words measured the share must print as zero and not come from a division by zero.
  EXPECT_EQ(held_share({}), "0 (0.0 %)");
}

TEST(CountWords, CreditsTheFoldedWordFirstAndTheWordAsWrittenElse) {
  WordCounts counts;
  counts.counts = {{"The", 3}, {"the", 5}, {"PDF", 2}, {"London", 1}, {"Zebra", 4}, {"zebu", 6}};
  const std::vector<std::string> words = {"London", "PDF", "the", "zebra"};
  const auto lower = [](std::string_view word) {
    std::string out(word);
    // std::tolower is undefined for negative values, which a plain char may hold, hence the cast
    // to unsigned char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  // "the" gets 3 + 5 = 8 from both spellings and "zebra" gets the 4 of "Zebra". "London" and "PDF"
  // have no lower-case form in the list, so they keep their own counts, and "zebu" credits no
  // word.
  EXPECT_EQ(counts_of_words(counts, words, +lower), (std::vector<std::uint64_t>{1, 2, 8, 4}));
}

TEST(MostUsed, RanksByUseThenBytesUpToTheSize) {
  const std::map<std::string, std::uint64_t> counts = {{"b", 2}, {"a", 2}, {"c", 5}, {"d", 0}};
  // "a" comes before "b" because equal counts go by bytes. A word with count 0 still takes a place
  // when there is room.
  EXPECT_EQ(most_used(counts, 10), (std::vector<std::string>{"c", "a", "b", "d"}));
  EXPECT_EQ(most_used(counts, 2), (std::vector<std::string>{"c", "a"}));
  EXPECT_TRUE(most_used(counts, 0).empty());
  EXPECT_TRUE(most_used({}, 3).empty());
}

TEST(ParseCorpusList, RefusesMalformedLines) {
  const auto list = parse_corpus_list("fortunes\t/usr/share/games/fortunes/tao\nunicode-cldr-core\t/x.xml\n");
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[1].package, "unicode-cldr-core");
  EXPECT_EQ((*list)[1].path, "/x.xml");
  // In turn: an empty list, no tab, no package, no path, and a third field.
  for (const char* bad : {"", "no-tab\n", "\t/path\n", "pkg\t\n", "pkg\t/a\t/b\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse_corpus_list(bad).ok());
  }
}

TEST(WeightsFromUse, CountDecidesThenClassThenLength) {
  // Class 10: counts 0, 0, 9 (median 0); class 50: 0, 0, 2, 1 (median 1).
  const std::vector<WordUse> words = {{"often", 9, 10}, {"long", 0, 10}, {"lengthier", 0, 10},
                                      {"rare", 2, 50},  {"once", 1, 50}, {"never", 0, 50},
                                      {"nope", 0, 50}};
  const UseWeights weights = weights_from_use(words);
  ASSERT_EQ(weights.words.size(), words.size());
  const auto weight = [&](std::size_t i) { return weights.words[i].value; };
  EXPECT_GT(weight(0), weight(3));  // 9 over 2 + 1
  EXPECT_GT(weight(3), weight(4));  // 2 + 1 over 1 + 1
  EXPECT_GT(weight(4), weight(5));  // 1 + 1 over 0 + 1
  EXPECT_GT(weight(5), weight(1));  // a class-50 word the corpus lacks expects 1, a class-10 one 0
  // Both have count 0 in class 10, so only the length, 4 letters against 9, separates them.
  EXPECT_GT(weight(1), weight(2));  // same estimate and class: the shorter first
  // Both come to 0 + 1 in class 50, and "nope" is one letter shorter than "never".
  EXPECT_GT(weight(6), weight(5));
  for (const auto& word : weights.words) EXPECT_GE(word.value, kStemWeight);
  // The four counts of class 50 sort to 0, 0, 1, 2, and its estimate is the upper of the two
  // middle values.
  EXPECT_EQ(weights.class_estimates, (std::vector<std::pair<int, std::uint64_t>>{{10, 0}, {50, 1}}));
}

TEST(WeightsFromUse, EqualEstimatesGoByClass) {
  // No word has been used, so both classes estimate 0 and the lower class number wins, even for
  // the longer "wordy".
  const UseWeights weights = weights_from_use({{"word", 0, 20}, {"word", 0, 70}, {"wordy", 0, 20}});
  EXPECT_GT(weights.words[0].value, weights.words[1].value);
  EXPECT_GT(weights.words[2].value, weights.words[1].value);  // the class before the length
}

TEST(UyghurSpelling, KeepsUyghurAndRefusesOtherArabicScriptWords) {
  // These include words that open with a hamza before a vowel and words with such a pair inside,
  // so the hamza must be accepted in both places.
  for (const char* word : {"ئۇيغۇر", "كىتاب", "مەكتەپ", "سائەت", "يېڭى", "مۇئەللىم", "چوڭ", "ئۆي"}) {
    SCOPED_TRACE(word);
    EXPECT_TRUE(is_uyghur_spelling(word));
  }
  const char* refused[] = {
      "الكتاب",          // a vowel first: Arabic
      "باالله",          // two vowels together
      "ئيش",             // the hamza before a consonant
      "كتب",             // no vowel
      "سائ",             // the hamza last
      "دروستكردنی",      // Persian yeh (Kurdish)
      "كۆمپیوتەر",       // Persian yeh
      "ڕۆژ",             // Kurdish letter
      "مدرسة",           // Arabic teh marbuta
      "وَصَلُّوا",           // vowel marks
      "ئامېرىكا-فىلىم",  // hyphen
      "",
  };
  for (const char* word : refused) {
    SCOPED_TRACE(word);
    EXPECT_FALSE(is_uyghur_spelling(word));
  }
}

}  // namespace
}  // namespace tolv::langdata
