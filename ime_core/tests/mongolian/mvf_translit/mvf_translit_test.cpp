#include "mongolian/mvf_translit/mvf_translit.h"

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

}  // namespace
}  // namespace ime::mvf_translit
