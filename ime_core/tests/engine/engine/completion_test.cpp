#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/engine/completion_p.h"
#include "engine/engine/query_fixture.h"
#include "engine/engine/scoring_lexicons.h"

namespace ime::engine {
namespace {

using testing::Context;
using testing::QueryFolder;
using testing::Rows;
using testing::words_of;

// 0.16 P(w) with P(w) = count / total: a lexicon-prefix word's score.
double prefix_score(double count, double total) { return 0.16 * (count / total); }

TEST(Completion, LexiconPrefixWordsRankByScoreThenBytes) {
  QueryFolder folder{"latin", {{"cat", 60}, {"car", 30}, {"can", 30}, {"cart", 10}, {"dog", 70}}};
  const Engine engine = folder.open();
  EXPECT_EQ(engine.complete("ca", {}, 9), (Rows{{"cat", prefix_score(60, 200)},
                                                {"can", prefix_score(30, 200)},
                                                {"car", prefix_score(30, 200)},
                                                {"cart", prefix_score(10, 200)}}));
  EXPECT_EQ(words_of(engine.complete("ca", {}, 2)), (std::vector<std::string>{"cat", "can"}));
  EXPECT_TRUE(engine.complete("ca", {}, 0).empty());
}

TEST(Completion, AnEmptyQueryPredicts) {
  QueryFolder folder{"latin", {{"the", 30}, {"a", 10}, {"cat", 5}}};
  tolv::tools::LexiconSource source;
  source.words = folder.words;
  source.bigrams = {{std::nullopt, "the", 30}, {std::nullopt, "a", 10}, {"the", "cat", 4}};
  const Engine engine = folder.open(source);
  EXPECT_EQ(engine.complete("", {}, 5), engine.predict({}, 5));
  EXPECT_EQ(engine.complete("", Context{"the"}, 5), engine.predict(Context{"the"}, 5));
  EXPECT_FALSE(engine.complete("", {}, 5).empty());
}

// An abbreviation is a strong word: it takes the first row even though a
// lexicon-prefix word scores far higher.
TEST(Completion, AStrongWordIsPinnedFirst) {
  QueryFolder folder{"latin", {{"new", 300}, {"york", 100}, {"nylon", 500}}, {{"new york", 50}}};
  folder.tables["_phrase_code.tsv"] = "ny\tnew york\n";
  const Engine engine = folder.open();
  EXPECT_EQ(engine.complete("ny", {}, 9),
            (Rows{{"new york", 50 * 0.08 / 900}, {"nylon", prefix_score(500, 900)}}));
}

// A strong word may be a prefix word the page has no room for: it keeps its
// prefix score when that is the higher, and so takes the first row with it,
// as in the full ranking of every source read whole.
TEST(Completion, AStrongWordBeyondThePageKeepsItsPrefixScore) {
  std::vector<tolv::tools::WordValue> words;
  for (int i = 0; i < 20; ++i)
    words.push_back({"ne" + std::to_string(10 + i), static_cast<std::uint32_t>(900 + i)});
  for (const std::uint32_t count : {500u, 20u}) {
    SCOPED_TRACE(count);
    std::vector<tolv::tools::WordValue> all = words;
    all.push_back({"new york", count});
    QueryFolder folder{"latin", all, {{"new york", 100}}};
    folder.tables["_phrase_code.tsv"] = "ne\tnew york\n";
    const Engine engine = folder.open();
    for (const std::uint32_t rows : {1u, 2u, 9u}) {
      const Rows page = engine.complete("ne", {}, rows);
      EXPECT_EQ(page, complete_query(engine, "ne", {}, rows, nullptr, false).value());
      ASSERT_FALSE(page.empty());
      EXPECT_EQ(page.front().first, "new york");
    }
    double total = count;
    for (const auto& word : words) total += word.value;
    const Rows page = engine.complete("ne", {}, 9);
    EXPECT_DOUBLE_EQ(page.front().second, std::max(prefix_score(count, total), 100 * 0.08 / total));
  }
}

// Exact transliteration codes make strong words from a count of 1000; the
// prefix bucket of codes makes direct matches from that count.
TEST(Completion, TransliterationWordsTakeTheirSlotsByCount) {
  struct Case {
    const char* name;
    std::uint32_t count;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"strong exact code", 1000, {"хан", "abacus", "ab cd"}},
      {"weak exact code", 999, {"abacus", "хан", "ab cd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QueryFolder folder{
        "mn_cyrl", {{"хан", c.count}, {"abacus", 5000}, {"ab", 1}, {"cd", 1}}, {{"ab cd", 9000}}};
    folder.tables["_translit.tsv"] = "хан\tab\n";
    Engine engine = folder.open();
    engine.set_phrase_in_complete(true);
    // The phrase outscores every word but matches nothing directly.
    EXPECT_EQ(words_of(engine.complete("ab", {}, 3)), c.expected);
  }
  for (const std::uint32_t count : {999u, 1000u}) {
    SCOPED_TRACE(count);
    QueryFolder folder{"mn_cyrl", {{"хэн", count}, {"ab", 1}, {"cd", 1}}, {{"ab cd", 9000}}};
    folder.tables["_translit.tsv"] = "хэн\tabd\n";
    Engine engine = folder.open();
    engine.set_phrase_in_complete(true);
    // Only a direct match goes before the better-scored phrase.
    const std::vector<std::string> expected = count >= 1000 ? std::vector<std::string>{"хэн", "ab", "ab cd"}
                                                            : std::vector<std::string>{"ab", "ab cd", "хэн"};
    EXPECT_EQ(words_of(engine.complete("ab", {}, 3)), expected);
  }
}

// Two direct matches take the first two rows; a fuzzy word that scores above
// them both comes third.
TEST(Completion, TwoDirectMatchesLeadAFuzzyWord) {
  QueryFolder folder{"latin", {{"cat", 1000}, {"ctab", 2}, {"ctac", 1}}};
  const Engine engine = folder.open();
  const Rows rows = engine.complete("cta", {}, 9);
  ASSERT_EQ(words_of(rows), (std::vector<std::string>{"ctab", "ctac", "cat"}));
  EXPECT_GT(rows[2].second, rows[0].second);
}

TEST(Completion, BlockedSequencesAfterTheLastWordAreLeftOut) {
  QueryFolder folder{"latin", {{"cat", 60}, {"car", 30}, {"red", 10}}};
  folder.tables["_block.tsv"] = "red cat\tblock_word\nred car\tblock_assoc\n";
  const Engine engine = folder.open();
  EXPECT_EQ(words_of(engine.complete("ca", Context{"red"}, 9)), std::vector<std::string>{"car"});
  EXPECT_EQ(words_of(engine.complete("ca", Context{"blue"}, 9)), (std::vector<std::string>{"cat", "car"}));
}

// A word on the engine's block list or on the user's never shows, whatever
// stage finds it; the next words take its places.
TEST(Completion, BlockedWordsNeverShow) {
  QueryFolder folder{"latin", {{"hello", 100}, {"help", 50}, {"helm", 10}, {"hull", 5}}};
  folder.tables["_block.tsv"] = "hello\tblock_word\n";
  folder.tables["_keymap.tsv"] = "w\te\t0.5\n";
  Engine engine = folder.open();
  EXPECT_EQ(words_of(engine.complete("hel", {}, 9)), (std::vector<std::string>{"help", "helm"}));
  EXPECT_EQ(words_of(engine.complete("hwl", {}, 9)), (std::vector<std::string>{"help", "helm"}))
      << "nor through a fuzzy prefix";
  auto model = user_model::UserModel::create(
      "latin", std::nullopt, folder.folder.write("user_block.tsv", "help\tblock_word\n"), false, false);
  ASSERT_TRUE(model.ok());
  engine.set_user(std::move(model).value());
  EXPECT_EQ(words_of(engine.complete("hel", {}, 9)), std::vector<std::string>{"helm"});
  EXPECT_EQ(words_of(engine.complete("hel", {}, 1)), std::vector<std::string>{"helm"});
}

// Typed text matches words whatever their case, and each word shows in its
// own case: a capital typed first reaches lower-case words, lower case
// reaches names, and Cyrillic queries (folded to lower case) reach
// capitalised entries.
TEST(Completion, WordsMatchInEitherCaseAndKeepTheirOwn) {
  QueryFolder latin{"latin", {{"hello", 100}, {"Paris", 50}, {"help", 10}}};
  const Engine english = latin.open();
  EXPECT_EQ(words_of(english.complete("Hel", {}, 9)), (std::vector<std::string>{"hello", "help"}));
  EXPECT_EQ(words_of(english.complete("par", {}, 9)), std::vector<std::string>{"Paris"});
  EXPECT_EQ(words_of(english.complete("PAR", {}, 9)), std::vector<std::string>{"Paris"});

  QueryFolder cyrillic{"mn_cyrl", {{"Улаанбаатар", 50}, {"улаан", 100}}};
  const Engine mongolian = cyrillic.open();
  EXPECT_EQ(words_of(mongolian.complete("улаан", {}, 9)), (std::vector<std::string>{"улаан", "Улаанбаатар"}));
  EXPECT_EQ(mongolian.complete("Улаанб", {}, 9).front().first, "Улаанбаатар");
  EXPECT_EQ(mongolian.correct("Улаанбаатар", {}, 9).front().first, "Улаанбаатар")
      << "a name typed exactly is no typo";
}

// A word that only a fuzzy prefix found never stands before a word that
// begins with the typed text and is at least as frequent, even when the
// user's evidence scores it higher; a more frequent one may.
TEST(Completion, AFuzzyWordNeverDisplacesAnExactWordAsFrequent) {
  QueryFolder folder{"latin", {{"dobra", 30}, {"dobrb", 30}, {"dobrc", 30}, {"do", 10}, {"zz", 900}}};
  Engine engine = folder.open();
  FallbackCounts& personal = engine.runtime_mut().personal;
  personal.words = {{"do", 5}};
  personal.learned = 1;
  personal.total = 5;
  EXPECT_EQ(words_of(engine.complete("dob", {}, 9)),
            (std::vector<std::string>{"dobra", "dobrb", "dobrc", "do"}));
  QueryFolder frequent{"latin", {{"dobra", 30}, {"dobrb", 30}, {"dobrc", 30}, {"do", 90}, {"zz", 900}}};
  Engine other = frequent.open();
  other.runtime_mut().personal = personal;
  EXPECT_EQ(words_of(other.complete("dob", {}, 9)),
            (std::vector<std::string>{"dobra", "dobrb", "do", "dobrc"}));
}

// Skipping fuzzy words that cannot reach the page changes no page: the same
// rows, scores included, as with every fuzzy word scored.
TEST(Completion, SkippedFuzzyWordsChangeNoPage) {
  std::vector<tolv::tools::WordValue> words;
  for (int i = 0; i < 300; ++i) {
    const std::string tail = std::to_string(i);
    words.push_back({"ha" + tail, static_cast<std::uint32_t>(1 + i % 37)});
    words.push_back({"he" + tail, static_cast<std::uint32_t>(1 + i % 53)});
    words.push_back({"hw" + tail, static_cast<std::uint32_t>(1 + i % 11)});
  }
  QueryFolder folder{"latin", words};
  folder.tables["_keymap.tsv"] = "e\tw\t0.5\nw\te\t0.5\ne\ta\t0.7\n";
  Engine engine = folder.open();
  Engine learned = folder.open();
  // Personal evidence turns the skipping off: the rows it leaves to the
  // blend are the rows of every word scored.
  learned.runtime_mut().personal.words = {{"zzz", 1}};
  learned.runtime_mut().personal.learned = 1;
  learned.runtime_mut().personal.total = 1e12;
  for (const std::string typed : {"he", "hw1", "he2", "ha1", "hw29"}) {
    SCOPED_TRACE(typed);
    const Rows rows = engine.complete(typed, {}, 9);
    const Rows all = learned.complete(typed, {}, 9);
    ASSERT_EQ(words_of(rows), words_of(all));
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(rows[i].second, all[i].second / 0.7, 1e-15);
  }
}

TEST(Completion, PersonalWordsGetTheirScoreFromTheBlend) {
  QueryFolder folder{"latin", {{"cat", 60}, {"car", 30}, {"dog", 110}}};
  folder.tables["_block.tsv"] = "cabal\tblock_word\n";
  Engine engine = folder.open();
  FallbackCounts& personal = engine.runtime_mut().personal;
  personal.words = {{"catamaran", 2}, {"cabal", 5}, {"cat", 1}};
  personal.learned = 3;
  personal.total = 8;
  // Blend: (1 - 0.3) x base + 0.3 x count / (total + 10).
  const auto blended = [](double base, double count) { return (1 - 0.3 - 0.0) * base + 0.3 * (count / 18); };
  EXPECT_EQ(engine.complete("ca", {}, 9), (Rows{{"cat", blended(prefix_score(60, 200), 1)},
                                                {"catamaran", blended(0, 2)},
                                                {"car", blended(prefix_score(30, 200), 0)}}));
}

TEST(Completion, AnAttachedUserModelAddsItsWords) {
  QueryFolder folder{"latin", {{"cat", 60}, {"car", 30}, {"dog", 110}}};
  Engine engine = folder.open();
  auto model = user_model::UserModel::create("latin", std::nullopt, std::nullopt, false, false);
  ASSERT_TRUE(model.ok());
  model->learn({"catnip"}, 1.0);
  engine.set_user(std::move(model).value());
  const Rows rows = engine.complete("ca", {}, 9);
  ASSERT_TRUE(testing::has_word(rows, "catnip"));
  const auto catnip =
      std::find_if(rows.begin(), rows.end(), [](const ScoredWord& row) { return row.first == "catnip"; });
  EXPECT_EQ(catnip->second, (1 - 0.3 - 0.0) * 0 + 0.3 * engine.user_score("catnip", {}));
  EXPECT_GT(catnip->second, 0);
}

// Word mode: exact and prefix hits score b and match directly; an
// abbreviation scores b / 2 and is strong.
TEST(Completion, OverlayWordsTakeTheirPlacesByKind) {
  QueryFolder folder{"latin", {{"cat", 60}, {"car", 30}, {"dog", 110}}};
  folder.tables["_block.tsv"] = "catbird\tblock_word\n";
  Engine engine = folder.open();
  engine.load_overlay("pack", "catalog\t\t50\ncatbird\t\t90000\nca\t\t20\n");
  const auto b = [](double weight) { return weight / 200 * 0.16; };
  EXPECT_EQ(engine.complete("ca", {}, 9), (Rows{{"cat", prefix_score(60, 200)},
                                                {"catalog", b(50)},
                                                {"car", prefix_score(30, 200)},
                                                {"ca", b(20)}}));
}

TEST(Completion, OverlaysOfTraditionalMongolianAreSearchedByCode) {
  QueryFolder folder{"mvf", {{"\u1828\u1822", 10}, {"\u182D\u1820", 10}}};
  folder.tables["_translit.tsv"] = "\u1828\u1822\tni\n\u182D\u1820\tga\n";
  Engine engine = folder.open();
  // ᠮᠣᠩᠭᠣᠯ typed "monggol", ᠮᠣᠩᠭᠣ typed "monggo".
  engine.load_overlay("pack",
                      "\u182E\u1823\u1829\u182D\u1823\u182F\tmonggol\t400\n"
                      "\u182E\u1823\u1829\u182D\u1823\tmonggo\t100\n");
  const auto b = [](double weight) { return weight / 20 * 0.16; };
  const std::string mongol = "\u182E\u1823\u1829\u182D\u1823\u182F";
  const std::string mongo = "\u182E\u1823\u1829\u182D\u1823";
  EXPECT_EQ(engine.complete("monggo", {}, 9), (Rows{{mongo, 4 * b(100)}, {mongol, 0.5 * b(400)}}));
  EXPECT_EQ(engine.complete("Monggo", {}, 9), engine.complete("monggo", {}, 9))
      << "a code that no table knows as typed is lowered";
}

// The eight best built words of a stem and a suffix, ties broken by bytes.
TEST(Completion, MorphologyHandsOverItsEightBestWords) {
  QueryFolder folder{"mn_cyrl", {{"ном", 100}, {"бол", 100}}};
  folder.tables["_suffix_table.tsv"] =
      "аа\t\tback\t\t10\nаб\t\tback\t\t9\nав\t\tback\t\t8\nаг\t\tback\t\t7\nад\t\tback\t\t6\n"
      "ае\t\tback\t\t5\nаж\t\tback\t\t4\nай\t\tback\t\t3\nаз\t\tback\t\t3\nак\t\tback\t\t2\n"
      "эн\t\tfront\t\t50\n";
  Engine engine = folder.open();
  engine.set_recall_flags(Engine::kRecallMask & ~Engine::kRecallFuzzy);
  const double base = 0.16 * (100.0 / 200);
  const auto built = [&](double count) { return count / 107 * base * 0.3; };
  EXPECT_EQ(engine.complete("нома", {}, 20), (Rows{{"номаа", built(10)},
                                                   {"номаб", built(9)},
                                                   {"номав", built(8)},
                                                   {"номаг", built(7)},
                                                   {"номад", built(6)},
                                                   {"номае", built(5)},
                                                   {"номаж", built(4)},
                                                   {"номаз", built(3)}}));
}

TEST(Completion, MorphologyNeedsAStemOfTwentyAndAgreeingSuffixes) {
  for (const std::uint32_t count : {19u, 20u}) {
    SCOPED_TRACE(count);
    QueryFolder folder{"mn_cyrl", {{"ном", count}, {"бол", 100}}};
    folder.tables["_suffix_table.tsv"] = "ын\t\tback\t\t4\nийн\t\tfront\t\t9\nд\t\t\t\t1\n";
    Engine engine = folder.open();
    engine.set_recall_flags(Engine::kRecallMask & ~Engine::kRecallFuzzy);
    const auto rows = words_of(engine.complete("номы", {}, 9));
    EXPECT_EQ(rows, count >= 20 ? std::vector<std::string>{"номын"} : std::vector<std::string>{});
    EXPECT_TRUE(words_of(engine.complete("номи", {}, 9)).empty())
        << "a front suffix never follows a back stem";
    EXPECT_EQ(words_of(engine.complete("номд", {}, 9)),
              count >= 20 ? std::vector<std::string>{"номд"} : std::vector<std::string>{})
        << "a neutral suffix follows any stem";
  }
}

// A suffix follows only stems whose end meets its condition: after a final
// a the rule appends one more a, never two.
TEST(Completion, SuffixesFollowOnlyStemsThatMeetTheirCondition) {
  QueryFolder folder{"mn_cyrl", {{"хаалга", 40}, {"ном", 40}}};
  folder.tables["_suffix_table.tsv"] =
      "а\td0\tback\t1\t5\t1\tа\n"
      "аа\tc0\tback\t1\t5\t1\t[^аэиоуөү]\n";
  const Engine engine = folder.open();
  const Rows door = engine.complete("хаалгаа", {}, 9);
  EXPECT_TRUE(testing::has_word(door, "хаалгаа"));
  EXPECT_FALSE(testing::has_word(door, "хаалгааа"));
  EXPECT_TRUE(testing::has_word(engine.complete("нома", {}, 9), "номаа"));
  EXPECT_FALSE(testing::has_word(engine.complete("нома", {}, 9), "нома"));
}

TEST(Completion, SuffixChainsNeedFiveCharacters) {
  QueryFolder folder{"mn_cyrl", {{"ном", 100}, {"бол", 100}}};
  folder.tables["_suffix_table.tsv"] = "ын\t\tback\t\t4\nх\t\t\t\t2\n";
  folder.tables["_suffix_chain.tsv"] = "ын\tх\n";
  Engine engine = folder.open();
  engine.set_recall_flags(Engine::kRecallMask & ~Engine::kRecallFuzzy);
  const double base = 0.16 * (100.0 / 200);
  EXPECT_EQ(engine.complete("номынх", {}, 9), (Rows{{"номынх", ((4.0 / 6) * base * 0.3) * (2.0 / 6) * 0.3}}));
  EXPECT_TRUE(engine.complete("номы", {}, 9).size() == 1) << "four characters build only a single suffix";
}

// Uyghur: a stem ending in U+063A is also tried with U+0642, and then only
// with suffixes that begin with a vowel.
TEST(Completion, UyghurStemsAlternateBeforeVowelSuffixes) {
  const std::string baq = "\u0628\u0627\u0642";
  QueryFolder folder{"ug", {{baq, 50}, {"\u0645", 50}}};
  folder.tables["_suffix_table.tsv"] = "\u0627\u0645\t\tback\t\t5\n\u0645\u06C7\t\tback\t\t5\n";
  Engine engine = folder.open();
  engine.set_recall_flags(Engine::kRecallMask & ~Engine::kRecallFuzzy);
  const std::string typed_stem = "\u0628\u0627\u063A";
  EXPECT_EQ(words_of(engine.complete(typed_stem + "\u0627", {}, 9)),
            std::vector<std::string>{baq + "\u0627\u0645"});
  EXPECT_TRUE(engine.complete(typed_stem + "\u0645", {}, 9).empty());
}

TEST(Completion, KazakhStemsAlternateTheirLastConsonantOnly) {
  const std::string stem = "\u0628\u0627\u0642";  // ends in U+0642
  QueryFolder folder{"kk_arab", {{stem, 50}, {"\u0645", 50}}};
  folder.tables["_suffix_table.tsv"] = "\u0627\u0645\t\tback\t\t5\n";
  Engine engine = folder.open();
  engine.set_recall_flags(Engine::kRecallMask & ~Engine::kRecallFuzzy);
  EXPECT_EQ(words_of(engine.complete("\u0628\u0627\u0639\u0627", {}, 9)),
            std::vector<std::string>{stem + "\u0627\u0645"});
}

TEST(Completion, TibetanQueriesOfferTheirFirstSyllable) {
  QueryFolder folder{"bo", {{"\u0F40\u0F0B\u0F41", 5}, {"\u0F42", 5}}};
  const Engine engine = folder.open();
  const Rows rows = engine.complete("\u0F40\u0F0B\u0F41", {}, 9);
  EXPECT_TRUE(std::find(rows.begin(), rows.end(), ScoredWord{"\u0F40", 1e-9}) != rows.end());
  for (const auto& [word, score] : engine.complete("\u0F0B\u0F41", {}, 9)) EXPECT_NE(score, 1e-9) << word;
}

TEST(Completion, WhitelistedAbbreviationsRiseToTheFloorWithoutContext) {
  QueryFolder folder{"latin", {{"new", 30000}, {"york", 30000}, {"zz", 1}}, {{"new york", 1}}};
  folder.tables["_phrase_code.tsv"] = "nyc\tnew york\nny\tnew york\n";
  folder.tables["_phrase_wl.tsv"] = "new york\n";
  const Engine engine = folder.open();
  EXPECT_EQ(engine.complete("nyc", {}, 1), (Rows{{"new york", 0.16000000000000003}}));
  EXPECT_EQ(engine.complete("ny", {}, 1), (Rows{{"new york", 1 * 0.08 / 60001}}));
  EXPECT_EQ(engine.complete("nyc", Context{"zz"}, 1), (Rows{{"new york", 1 * 0.08 / 60001}}));
}

// Each language's confusions reach a word typed with one mistake: the word
// comes at its prefix score times e^(-4 cost).
TEST(Completion, FuzzyPrefixesFindAWordWithOneTypo) {
  struct Case {
    const char* lang;
    std::string word;
    std::string typed;
    double cost;
  };
  const Case cases[] = {
      {"mn_cyrl", "өдөр", "өдор", 0.3},                                                       // о for ө
      {"kk_arab", "\u0633\u0627\u0639\u0627\u062A", "\u0633\u0627\u063A\u0627\u062A", 0.35},  // ghain for ain
      {"ug", "\u0645\u06D5\u0643\u062A\u06D5\u067E", "\u0645\u06D0\u0643\u062A\u06D5\u067E",
       0.35},                                                    // e for ae
      {"bo", "\u0F41\u0F58\u0F66", "\u0F40\u0F58\u0F66", 0.35},  // ka for kha
      {"mvf", "\u1823\u182F\u1820", "\u1824\u182F\u1820", 0.3},  // u for o
      {"latin", "hello", "hlelo", 0.9},                          // two letters swapped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    QueryFolder folder{c.lang, {{c.word, 50}, {"\u1828", 50}}};
    // Traditional Mongolian opens only with its code table.
    if (folder.lang == "mvf") folder.tables["_translit.tsv"] = c.word + "\tola\n";
    const Engine engine = folder.open();
    const Rows rows = engine.complete(c.typed, {}, 9);
    const auto found =
        std::find_if(rows.begin(), rows.end(), [&](const ScoredWord& row) { return row.first == c.word; });
    ASSERT_NE(found, rows.end());
    EXPECT_EQ(found->second, prefix_score(50, 100) * std::exp(-4 * c.cost));
  }
}

// Traditional Mongolian typed as Latin codes: a confused letter of the code
// reaches the words of the corrected code.
TEST(Completion, FuzzyLatinCodesOfTraditionalMongolian) {
  const std::string dala = "\u1833\u1820\u182F\u1820";
  QueryFolder folder{"mvf", {{dala, 50}, {"\u1828", 50}}};
  folder.tables["_translit.tsv"] = dala + "\tdala\n";
  const Engine engine = folder.open();
  EXPECT_EQ(engine.complete("tala", {}, 9), (Rows{{dala, 0.08 * (50.0 / 100) * std::exp(-4 * 0.4)}}));
}

// A lexicon of probability coefficients scores after its own vocabulary
// words: the context is cut as its training text was.
TEST(Completion, AChineseContextIsCutIntoVocabularyWords) {
  testing::LanguageFolder folder;
  Engine engine = Engine::create(folder.lexicon(testing::probability_lexicon()));
  ASSERT_TRUE(
      engine.load_zh_segmentation(folder.write("zh_segmentation.tsv", "我们\t40\n是\t60\n中国\t30\n人\t25\n"))
          .ok());
  const Rows after_words = engine.complete("中", Context{"我们", "是"}, 5);
  ASSERT_FALSE(after_words.empty());
  EXPECT_EQ(engine.complete("中", Context{"我们是"}, 5), after_words);
  EXPECT_NE(engine.complete("中", {}, 5), after_words);
}

TEST(Completion, AFiredTokenGivesNoRows) {
  QueryFolder folder{"latin", {{"cat", 60}, {"car", 30}}};
  const Engine engine = folder.open();
  ImeQueryToken token;
  token.cancel();
  EXPECT_FALSE(engine.complete_controlled("ca", {}, 9, &token).ok());
  EXPECT_FALSE(engine.complete_controlled("", {}, 9, &token).ok()) << "nor does the prediction it turns into";
}

// Cancelled from another thread at any moment, a long completion either
// finishes with every row or gives none.
TEST(Completion, ACancelledCompletionGivesAllRowsOrNone) {
  QueryFolder folder{"latin", {{"w", 5}, {"x", 5}}};
  Engine engine = folder.open();
  std::string pack;
  // Enough entries that a query outlasts starting the cancelling thread.
  for (int i = 0; i < 40000; ++i)
    pack += "w" + std::to_string(100000 + i) + "\t\t" + std::to_string(i % 997 + 1) + "\n";
  engine.load_overlay("pack", pack);
  const Rows full = engine.complete("w1", {}, 9);
  ASSERT_EQ(full.size(), 9u);

  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(engine.complete("w1", {}, 9), full);
  const auto each = (std::chrono::steady_clock::now() - start) / 3;

  int cancelled = 0;
  for (int step = 0; step <= 24; ++step) {
    std::atomic<std::uint8_t> flag{0};
    ImeQueryToken token(reinterpret_cast<const volatile std::uint8_t*>(&flag));
    std::thread canceller([&] {
      std::this_thread::sleep_for(each * step / 20);
      flag.store(1);
    });
    const auto rows = engine.complete_controlled("w1", {}, 9, &token);
    canceller.join();
    if (rows.ok())
      EXPECT_EQ(rows.value(), full);
    else
      ++cancelled;
  }
  EXPECT_GT(cancelled, 0);
}

// Completion takes only a bucket's best words; when blocked words fill
// them, the page still holds the best words that are not blocked.
TEST(Completion, BlockedWordsAtTheHeadOfABucketLeaveThePageFull) {
  QueryFolder folder{"latin",
                     {{"cab", 90},
                      {"cad", 80},
                      {"caf", 70},
                      {"cag", 60},
                      {"cah", 50},
                      {"cai", 40},
                      {"caj", 30},
                      {"cak", 20},
                      {"cal", 10}}};
  folder.tables["_block.tsv"] =
      "cab\tblock_word\ncad\tblock_word\ncaf\tblock_word\ncag\tblock_word\n"
      "cah\tblock_word\ncai\tblock_word\n";
  const Engine engine = folder.open();
  for (const std::uint32_t count : {1u, 2u, 3u}) {
    SCOPED_TRACE(count);
    const Rows rows = engine.complete("ca", {}, count);
    EXPECT_EQ(rows, complete_query(engine, "ca", {}, count, nullptr, false).value());
    ASSERT_EQ(rows.size(), count);
    EXPECT_EQ(rows.front().first, "caj");
  }
}

}  // namespace
}  // namespace ime::engine
