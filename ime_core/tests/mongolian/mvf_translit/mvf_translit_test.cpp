#include "mongolian/mvf_translit/mvf_translit.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "mongolian_text.h"

namespace ime::mvf_translit {
namespace {

using ime::testing::codes;
using ime::testing::text;

TEST(MvfTranslit, WordCodesFollowTheEncodingOrder) {
  struct Case {
    const char* name;
    const char* word;
    CodeList expected;
  };
  const Case cases[] = {
      {"S A I N", "SA A I NA", {"sain", "sayin"}},
      {"M O ANG GA O LA",
       "MA O ANG GA O LA",
       {"movgol", "monggol", "mongol", "mqngql", "mcngcl", "mcnggcl", "mqnggql"}},
      {"ANG alone", "ANG", {"v", "ng", "n"}},
      {"marks are skipped", "SA FVS1 A ZWJ I ZWNJ MVS NA", {"sain", "sayin"}},
      {"NNBSP suffix joins the word", "NA A RA NNBSP U NA", {"narun", "narvn"}},
      {"KHA has no code", "KHA A", {}},
      {"extended letter has no code", "A 1843", {}},
      {"NIRUGU gives no code", "A NIRUGU", {}},
      {"Latin letter gives no code", "A 61", {}},
      {"marks only", "FVS1 MVS", {}},
      {"CHI has no GB code", "CHI A", {"qa", "cha"}},
      {"YA between a vowel and I", "A YA I", {"ayi", "ai"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(token_codes(text(c.word)), c.expected);
  }
}

TEST(MvfTranslit, GbCodeOfAngDependsOnPlace) {
  EXPECT_EQ(encode_gb(codes("ANG"), false), "ng");
  EXPECT_EQ(encode_gb(codes("ANG"), true), "ng");
  EXPECT_EQ(encode_gb(codes("A ANG GA"), false), "ang");
  EXPECT_EQ(encode_gb(codes("A ANG GA"), true), "angg");
  EXPECT_EQ(encode_gb(codes("KHA"), true), std::nullopt);
}

TEST(MvfTranslit, LetterTablesHaveTheirSizes) {
  const maps::Maps& m = maps::M();
  EXPECT_EQ(m.plain.size(), 34u);
  EXPECT_EQ(m.second_plain.size(), 34u);
  EXPECT_EQ(m.gb.size(), 32u);
  EXPECT_EQ(m.digraph.size(), 6u);
  EXPECT_EQ(m.short_digraph.size(), 4u);
  EXPECT_EQ(m.long_digraph.size(), 7u);
  for (const LetterMap* map :
       {&m.plain, &m.second_plain, &m.gb, &m.digraph, &m.short_digraph, &m.long_digraph}) {
    EXPECT_FALSE(map->contains(0x183B)) << "KHA is in no table";
  }
  EXPECT_FALSE(m.gb.contains(0x1829));
  EXPECT_FALSE(m.gb.contains(0x1842));
  EXPECT_EQ(m.long_digraph.at(0x182C), "kh");
}

TEST(MvfTranslit, CodeListsStayDistinctAndBounded) {
  CodeList list;
  push_unique(list, std::nullopt);
  push_unique(list, "");
  push_unique(list, "a");
  push_unique(list, "a");
  EXPECT_EQ(list, CodeList{"a"});
  for (int i = 0; i < 20; ++i) push_unique(list, "c" + std::to_string(i));
  EXPECT_EQ(list.size(), kMaxCodes);
  EXPECT_EQ(list.back(), "c10");
}

TEST(MvfTranslit, PhrasesSplitAtSpacesAndFailOnAnyUncodableWord) {
  const std::string sain = text("SA A I NA");
  const std::string na = text("NA A");
  const auto two = phrase_codes("  " + sain + "  " + na + " ");
  ASSERT_TRUE(two.has_value());
  ASSERT_EQ(two->size(), 2u);
  EXPECT_EQ((*two)[0], (CodeList{"sain", "sayin"}));
  EXPECT_EQ((*two)[1], CodeList{"na"});
  EXPECT_EQ(phrase_codes("   "), std::nullopt);
  EXPECT_EQ(phrase_codes(""), std::nullopt);
  EXPECT_EQ(phrase_codes(sain + " abc"), std::nullopt);
  EXPECT_EQ(phrase_codes("\xFF"), std::nullopt);
}

// Typed keys read back as the word whose codes they are: each case's keys
// are one of the codes the word's own code list holds.
TEST(MvfTranslit, KeysReadAsTheWordTheirCodesSpell) {
  struct Case {
    const char* keys;
    const char* word;
  };
  const Case cases[] = {
      {"monggol", "MA O ANG GA O LA"},  // ng is ANG
      {"mongol", "MA O ANG GA O LA"},   // so is an n before its GA and a vowel
      {"mqngql", "MA O ANG GA O LA"},   // q is O
      {"bichig", "BA I CHA I GA"},      // ch is CHA
      {"shine", "SHA I NA E"},          // sh is SHA
      {"xine", "SHA I NA E"},           // and so is x
      {"tengger", "TA E ANG GA E RA"},
      {"sain", "SA A I NA"},
      {"sayin", "SA A YA I NA"},
      {"khota", "QA O TA A"},  // kh is QA, as h is
      {"alhu", "A LA QA U"},   // lh is two letters, as in native words
      {"zhi", "ZHI I"},
      {"vlvs", "U LA U SA"},  // v is U
      // o and u take the harmony of the first vowel that has one fixed.
      {"hota", "QA O TA A"},
      {"oder", "OE DA E RA"},
      {"ulus", "U LA U SA"},  // none fixed: back
      {"uge", "UE GA E"},
      {"ebugen", "E BA UE GA E NA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const auto word = latin_reading(c.keys);
    ASSERT_TRUE(word.has_value());
    EXPECT_EQ(ime::testing::hex(*word), ime::testing::hex(codes(c.word)));
    const CodeList listed = token_codes(text(c.word));
    EXPECT_NE(std::find(listed.begin(), listed.end(), c.keys), listed.end()) << "not a code of the word";
  }
}

TEST(MvfTranslit, OnlyLowerCaseLettersHaveAReading) {
  for (const char* keys : {"", "Mongol", "mongoL", "mon gol", "mo1", "mo'gol", "\xE1\xA0\xAE"}) {
    SCOPED_TRACE(keys);
    EXPECT_EQ(latin_reading(keys), std::nullopt);
  }
  // Every lower-case letter reads as one Mongolian letter.
  for (char key = 'a'; key <= 'z'; ++key) {
    const auto word = latin_reading(std::string(1, key));
    ASSERT_TRUE(word.has_value()) << key;
    ASSERT_EQ(word->size(), 1u) << key;
    EXPECT_TRUE(is_mong_letter(word->front())) << key;
    const CodeList listed = token_codes(utf8::encode(*word));
    EXPECT_NE(std::find(listed.begin(), listed.end(), std::string(1, key)), listed.end()) << key;
  }
}

TEST(MvfTranslit, KeysBeginTheCodesOfAWordOrPhrase) {
  struct Case {
    std::string phrase;
    std::string keys;
    bool begins;
  };
  const std::string sain = text("SA A I NA");
  const std::string mongol = text("MA O ANG GA O LA");
  const Case cases[] = {
      {mongol, "monggol", true},
      {mongol, "mong", true},
      {mongol, "mqngql", true},
      {mongol, "monggolx", false},
      {mongol, "mongx", false},
      {mongol, "", false},
      {sain, "sayi", true},
      {text("SHA"), "sha", false},  // a near miss, not a code
      {text("SHA"), "sh", true},
      {sain + " " + mongol, "sain", true},  // the first word whole, the next to come
      {sain + " " + mongol, "sainmong", true},
      {sain + " " + mongol, "sayinmonggol", true},
      {sain + " " + mongol, "sainmonggolx", false},
      {sain + " abc", "sain", false},  // a word without codes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys + " of " + ime::testing::hex(c.phrase));
    EXPECT_EQ(codes_begin_with(c.phrase, c.keys), c.begins);
  }
}

}  // namespace
}  // namespace ime::mvf_translit
