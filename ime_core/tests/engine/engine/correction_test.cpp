/*
 * Checks the rows of words and scores that Engine::correct gives for a typed text. Each test
 * describes a small lexicon, and sometimes extra tables, in a QueryFolder, opens an engine on it
 * and looks at the rows. Tables go into the folder before open(), while a user model or recall
 * flags are set on the opened engine and show in the queries after that. Expected scores are word
 * frequency over the lexicon total, times factors for completion and edits.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine/query_fixture.h"

namespace ime::engine {
namespace {

using testing::Context;
using testing::QueryFolder;
using testing::Rows;
using testing::words_of;
using Words = std::vector<std::string>;

TEST(Correction, ABlockedTextComesBackAloneWhateverTheCount) {
  QueryFolder folder{"latin", {{"damn", 10}, {"dame", 100}}};
  folder.tables["_block.tsv"] = "damn\tblock_assoc\n";
  const Engine engine = folder.open();
  // Even a count of 0 gives the row, so the count does not limit the answer for a blocked text.
  EXPECT_EQ(engine.correct("damn", {}, 0), (Rows{{"damn", 1.0}}));
  EXPECT_EQ(engine.correct("damn", {}, 5), (Rows{{"damn", 1.0}}));
}

// Near words on the engine's or the user's block list are never offered.
TEST(Correction, BlockedWordsAreNeverOffered) {
  QueryFolder folder{"latin", {{"hello", 100}, {"help", 50}, {"hell", 10}}};
  folder.tables["_block.tsv"] = "hello\tblock_word\n";
  Engine engine = folder.open();
  const Rows near = engine.correct("helo", {}, 9);
  EXPECT_FALSE(testing::has_word(near, "hello"));
  EXPECT_TRUE(testing::has_word(near, "help"));
  // The user's list is a file handed to the model, not to the engine. "help" was offered above and
  // must be gone once the model is attached, while "hell", on neither list, stays.
  auto model = user_model::UserModel::create(
      "latin", std::nullopt, folder.folder.write("user_block.tsv", "help\tblock_word\n"), false, false);
  ASSERT_TRUE(model.ok());
  engine.set_user(std::move(model).value());
  const Rows after = engine.correct("helo", {}, 9);
  EXPECT_FALSE(testing::has_word(after, "help"));
  EXPECT_TRUE(testing::has_word(after, "hell"));
}

// A lexicon word stays first; a near word follows only when it is at least
// twenty times as frequent.
TEST(Correction, ALexiconWordIsFollowedOnlyByFarMoreFrequentNearWords) {
  // The bound is inclusive: 200 / 10 is exactly twenty, 199 / 10 falls short. "ten" is near too
  // but only ten times as frequent, so it is absent in both rounds.
  for (const std::uint32_t the : {199u, 200u}) {
    SCOPED_TRACE(the);
    QueryFolder folder{"latin", {{"teh", 10}, {"the", the}, {"ten", 100}}};
    const Engine engine = folder.open();
    const double total = 110.0 + the;
    // "the" is "teh" with its last two letters swapped, cost 0.6.
    const Rows expected =
        the >= 200 ? Rows{{"teh", 1.0}, {"the", std::exp(-4 * 0.6) * (the / total)}} : Rows{{"teh", 1.0}};
    EXPECT_EQ(engine.correct("teh", {}, 5), expected);
    EXPECT_EQ(engine.correct("teh", {}, 1), (Rows{{"teh", 1.0}}));
  }
}

TEST(Correction, WithoutFuzzyVariantsOnlyTheTypedPrefixContributes) {
  QueryFolder folder{"latin", {{"cat", 60}, {"car", 30}, {"cart", 10}, {"dog", 100}}};
  Engine engine = folder.open();
  engine.set_recall_flags(Engine::kRecallMask & ~Engine::kRecallFuzzy);
  // The four counts add up to 200, so "cat" scores 0.16 * 60 / 200 = 0.048.
  const auto score = [](double count) { return 0.16 * (count / 200); };
  EXPECT_EQ(engine.correct("ca", {}, 9), (Rows{{"cat", score(60)}, {"car", score(30)}, {"cart", score(10)}}));
  // No word starts with "cta", and reaching "cat" by a swap needs the recall that is switched off.
  EXPECT_TRUE(engine.correct("cta", {}, 9).empty());
}

TEST(Correction, ATailOneEditFromASuffixIsRepaired) {
  QueryFolder folder{"mn_cyrl", {{"ном", 100}, {"бол", 100}}};
  folder.tables["_suffix_table.tsv"] = "ын\t\tback\t\t4\n";
  const Engine engine = folder.open();
  // "номон" splits into the word "ном" and the tail "он", one replaced letter (cost 0.5) from
  // "ын". The score is about 0.00325.
  EXPECT_EQ(engine.correct("номон", {}, 5),
            (Rows{{"номын", 0.3 * 0.16 * (100.0 / 200) * (4.0 / 4) * std::exp(-4 * 0.5)}}));
  EXPECT_TRUE(engine.correct("номын", {}, 5).empty()) << "a tail equal to a suffix is no repair";
}

TEST(Correction, AtMostEightMorphologicalProposals) {
  QueryFolder folder{"mn_cyrl", {{"ном", 100}, {"бол", 100}}};
  std::string suffixes;
  const char* endings[] = {"аа", "аб", "ав", "аг", "ад", "ае", "аж", "аз", "ай", "ак"};
  for (int i = 0; i < 10; ++i)
    suffixes += std::string(endings[i]) + "\t\tback\t\t" + std::to_string(20 - i) + "\n";
  folder.tables["_suffix_table.tsv"] = suffixes;
  const Engine engine = folder.open();
  // The tail "ах" is one letter from all ten endings, and 20 rows are asked for, so the cap of
  // eight is what cuts. The endings with the lowest counts, "ай" (12) and "ак" (11), drop out.
  const Rows rows = engine.correct("номах", {}, 20);
  EXPECT_EQ(words_of(rows), (Words{"номаа", "номаб", "номав", "номаг", "номад", "номае", "номаж", "номаз"}));
}

TEST(Correction, AFiredTokenGivesNoRows) {
  QueryFolder folder{"latin", {{"cat", 60}}};
  const Engine engine = folder.open();
  ImeQueryToken token;
  token.cancel();
  EXPECT_FALSE(engine.correct_controlled("cta", {}, 5, &token).ok());
}

// Correcting a word costs the square of its length: a longer text than a
// word ever is has no corrections, at once.
TEST(Correction, AWordLongerThanSixtyFourCharactersHasNone) {
  // Both typed texts are a lexicon word plus one letter, so only the length decides: 63 + 1 is
  // accepted, 64 + 1 is not.
  const std::string word63 = std::string(62, 'a') + "b";
  const std::string word64 = std::string(63, 'a') + "b";
  QueryFolder folder{"latin", {{word63, 50}, {word64, 50}, {"cat", 60}}};
  folder.tables["_block.tsv"] = std::string(100, 'c') + "\tblock_assoc\n";
  const Engine engine = folder.open();
  EXPECT_TRUE(testing::has_word(engine.correct(word63 + "x", {}, 5), word63)) << "64 characters";
  EXPECT_TRUE(engine.correct(word64 + "x", {}, 5).empty()) << "65 characters";
  EXPECT_TRUE(engine.correct(std::string(1 << 20, 'a'), {}, 5).empty()) << "a megabyte";
  // A blocked text is still what it is.
  EXPECT_EQ(engine.correct(std::string(100, 'c'), {}, 5), (Rows{{std::string(100, 'c'), 1.0}}));
}

}  // namespace
}  // namespace ime::engine
