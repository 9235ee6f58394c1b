/*
 * Checks what an engine remembers from committed words: a recency cache, long-term counts held by
 * the engine or by an attached user model, and Chinese compositions with their readings. Tests
 * build an engine on a temporary LanguageFolder, call a learn method and then read runtime() or
 * user()->model(). An empty context marks a new sentence, which is when older counts fade; a
 * context word continues the sentence and links to the first new word. The last tests cover
 * readings inferred for Chinese words from single characters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "engine/engine/open_engine.h"

namespace ime::engine {
namespace {

using ::testing::DoubleEq;
using ::testing::IsEmpty;
using testing::LanguageFolder;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

// Joins the two words of a pair into one flat key. It stays a string of its own because in a
// literal such as "\x1Fb" the "b" would be read as part of the hex escape.
const std::string kSep = "\x1F";

Engine latin_engine(LanguageFolder& folder) {
  Engine engine = folder.shell("latin", {{"a", 5}, {"b", 4}, {"c", 3}, {"ccalk", 1}, {"walk", 2}, {"x", 1}});
  // EXPECT and not ASSERT, since a gtest ASSERT returns without a value and cannot stand in a
  // function that returns an Engine.
  EXPECT_TRUE(
      engine.load_blocklist(folder.write("latin_block.tsv", "x\tblock_word\nc b\tblock_assoc\n")).ok());
  return engine;
}

TEST(EngineLearning, RecencyCacheCountsWordsAndPairsAndFadesAtEachNewSentence) {
  LanguageFolder folder;
  Engine engine = latin_engine(folder);
  engine.set_cache_gamma(0.5);
  engine.learn_incremental({"a", "b"}, {}, 0.999);
  const RecencyCache& cache = engine.runtime().cache;
  EXPECT_THAT(cache.words, UnorderedElementsAre(Pair("a", 1.0), Pair("b", 1.0)));
  EXPECT_THAT(cache.pairs, UnorderedElementsAre(Pair("a" + kSep + "b", 1.0)));
  EXPECT_EQ(cache.total, 2.0);

  // No context, so words, pairs and total are multiplied by 0.95 before "c" is added: the total
  // goes from 2.0 to 2.9. No pair "b c" arises across the sentence boundary. The 0.999 plays no
  // part in the cache's fading.
  engine.learn_incremental({"c"}, {}, 0.999);
  const RecencyCache& faded = engine.runtime().cache;
  EXPECT_THAT(faded.words, UnorderedElementsAre(Pair("a", 0.95), Pair("b", 0.95), Pair("c", 1.0)));
  EXPECT_THAT(faded.pairs, UnorderedElementsAre(Pair("a" + kSep + "b", 0.95)));
  EXPECT_EQ(faded.total, 2.0 * 0.95 + 1.0);

  // With context the sentence goes on: nothing fades, the pair links to it.
  engine.learn_incremental({"a"}, {"c"}, 0.999);
  EXPECT_EQ(engine.runtime().cache.words.at("c"), 1.0);
  EXPECT_EQ(engine.runtime().cache.pairs.at("c" + kSep + "a"), 1.0);
}

TEST(EngineLearning, FadingForgetsCountsBelowTheThreshold) {
  LanguageFolder folder;
  Engine engine = latin_engine(folder);
  engine.set_cache_gamma(0.5);
  // The counts are set by hand so that one fade decides: 0.0525 * 0.95 = 0.049875 is dropped, 0.06
  // * 0.95 = 0.057 is kept.
  engine.runtime_mut().cache.words = {{"old", 0.0525}, {"kept", 0.06}};
  engine.runtime_mut().cache.pairs = {{"old" + kSep + "kept", 0.0525}};
  engine.learn({"a"}, 0.999);
  EXPECT_THAT(engine.runtime().cache.words,
              UnorderedElementsAre(Pair("kept", DoubleEq(0.057)), Pair("a", 1.0)));
  EXPECT_THAT(engine.runtime().cache.pairs, IsEmpty()) << "0.0525 fades to 0.049875";
}

TEST(EngineLearning, WithoutCacheGammaTheCacheNeverChanges) {
  LanguageFolder folder;
  Engine engine = latin_engine(folder);
  // Negative zero must switch the cache off just as zero does.
  for (const double gamma : {0.0, -0.0}) {
    engine.set_cache_gamma(gamma);
    engine.learn({"a", "b"}, 0.999);
    EXPECT_THAT(engine.runtime().cache.words, IsEmpty());
    EXPECT_EQ(engine.runtime().cache.total, 0.0);
  }
}

TEST(EngineLearning, BlockWordsBreakThePairChainAndBlockedPairsAreNotCounted) {
  LanguageFolder folder;
  Engine engine = latin_engine(folder);
  engine.set_cache_gamma(0.5);
  // x is a block word: as the last context word it links to nothing, in the
  // words it is skipped and cuts the chain; "c b" is a blocked pair.
  engine.learn_incremental({"a", "x", "c", "b"}, {"x"}, 0.999);
  const EngineRuntime& runtime = engine.runtime();
  EXPECT_THAT(runtime.cache.words, UnorderedElementsAre(Pair("a", 1.0), Pair("c", 1.0), Pair("b", 1.0)));
  EXPECT_THAT(runtime.cache.pairs, IsEmpty());
  EXPECT_THAT(runtime.personal.words, UnorderedElementsAre(Pair("a", 1.0), Pair("c", 1.0), Pair("b", 1.0)));
  EXPECT_THAT(runtime.personal.pairs.flat(), IsEmpty());
  // Four words are given but "x" is not counted. Its place still separates "a" from "c", so
  // skipping it must not make them neighbours.
  EXPECT_EQ(runtime.personal.learned, 3.0);
}

TEST(EngineLearning, FallbackCountsDecayAtANewSentenceWithoutRemovingAnything) {
  LanguageFolder folder;
  Engine engine = latin_engine(folder);
  engine.learn({"a", "b"}, 0.999);
  // The context "c" keeps these three rounds in the same sentence, so nothing decays: "a" and "b"
  // reach 1 + 3 = 4. "c" gains the pair with "a" three times but no word count, as context is not
  // learned again.
  for (int i = 0; i < 3; ++i) engine.learn_incremental({"a", "b"}, {"c"}, 0.999);
  const FallbackCounts& before = engine.runtime().personal;
  EXPECT_THAT(before.words, UnorderedElementsAre(Pair("a", 4.0), Pair("b", 4.0)));
  EXPECT_THAT(before.pairs.flat(),
              UnorderedElementsAre(Pair("a" + kSep + "b", 4.0), Pair("c" + kSep + "a", 3.0)));
  EXPECT_EQ(before.learned, 8.0);

  // A new sentence with a harsh factor: 4 becomes 0.004 and 3 becomes 0.003. Counts this small
  // would be forgotten by the recency cache, but here they must stay.
  engine.learn({"c"}, 0.001);
  const FallbackCounts& after = engine.runtime().personal;
  EXPECT_THAT(after.words,
              UnorderedElementsAre(Pair("a", DoubleEq(0.004)), Pair("b", DoubleEq(0.004)), Pair("c", 1.0)));
  EXPECT_THAT(after.pairs.flat(), UnorderedElementsAre(Pair("a" + kSep + "b", DoubleEq(0.004)),
                                                       Pair("c" + kSep + "a", DoubleEq(0.003))));
  // The pairs can be read as nested rows or by flat key, and decay has to reach both forms alike.
  EXPECT_EQ(after.pairs.rows().at("a").at("b"), after.pairs.flat().at("a" + kSep + "b"));
  EXPECT_EQ(after.learned, 9.0) << "the count of learned words never decays";
  EXPECT_DOUBLE_EQ(after.total, 8.0 * 0.001 + 1.0);

  engine.learn({"c"}, 1.0);
  EXPECT_EQ(engine.runtime().personal.words.at("c"), 2.0) << "a factor of 1 decays nothing";
}

TEST(EngineLearning, AnEmptyWordListLearnsAndFadesNothing) {
  LanguageFolder folder;
  Engine engine = latin_engine(folder);
  engine.set_cache_gamma(0.5);
  engine.learn({"a"}, 0.5);
  // The address is kept to show that an empty list does not even put a new runtime state in place.
  // The factor 0.5 and the missing context would otherwise halve the count of "a".
  const EngineRuntime* runtime = &engine.runtime();
  engine.learn({}, 0.5);
  EXPECT_EQ(&engine.runtime(), runtime);
  EXPECT_EQ(engine.runtime().cache.words.at("a"), 1.0);
  EXPECT_EQ(engine.runtime().personal.words.at("a"), 1.0);
}

TEST(EngineLearning, AWordTheLexiconLacksGivesHalfACountToItsStemUnderTheFirstFittingSuffix) {
  LanguageFolder folder;
  Engine engine = latin_engine(folder);
  // Suffix order is by count: "ers" before "s"; "alks" would leave one letter.
  ASSERT_TRUE(engine
                  .load_suffix_table(folder.write("latin_suffix_table.tsv",
                                                  "ers\t\tback\t\t9\nalks\t\tback\t\t8\ns\t\tback\t\t5\n"))
                  .ok());
  engine.set_cache_gamma(0.5);
  // For "walks", "ers" does not fit and "alks" would leave just "w", so the search goes on to "s"
  // and finds "walk". "walkers" loses "ers" at once. Each adds 0.5 to "walk". A remainder that is
  // too short lets the search continue, whereas one that is merely no word ends it, as "ccalks"
  // shows below.
  engine.learn({"walks", "walkers", "a"}, 0.999);
  const RecencyCache& cache = engine.runtime().cache;
  EXPECT_EQ(cache.words.at("walk"), 0.5 + 0.5) << "walks and walk+ers";
  EXPECT_EQ(cache.words.at("a"), 1.0) << "a lexicon word is never stripped";
  EXPECT_EQ(cache.total, 3.0) << "stems add nothing to the total";

  // Only the first fitting suffix is tried: "alks" leaves "cc", no word,
  // and "s", which would leave the word "ccalk", is never tried.
  engine.learn({"ccalks"}, 0.999);
  EXPECT_FALSE(engine.runtime().cache.words.contains("ccalk"));
}

TEST(EngineLearning, AnAttachedUserModelLearnsInsteadOfTheFallbackCounts) {
  LanguageFolder folder;
  Engine engine = folder.shell("mn_cyrl", {{"сар", 5}, {"сайн", 3}});
  auto model = user_model::UserModel::create("mn_cyrl", std::nullopt, std::nullopt, false, false);
  ASSERT_TRUE(model.ok());
  engine.set_user(*model);
  engine.learn_incremental({"САР", "Сайн"}, {}, 0.999);
  const user_model::PublishedModel& learned = engine.user()->model();
  EXPECT_THAT(learned.uni, UnorderedElementsAre(Pair("сар", 1.0), Pair("сайн", 1.0)))
      << "words are normalised";
  EXPECT_EQ(learned.personal_pairs.flat().at("сар" + kSep + "сайн"), 1.0);
  // The counts in the runtime are for an engine without a user model; with one attached they must
  // stay empty, or words would be counted in two places.
  EXPECT_THAT(engine.runtime().personal.words, IsEmpty());
  EXPECT_THAT(model->model().uni, IsEmpty()) << "the model handle given to the engine is unchanged";
}

TEST(EngineLearning, AnIncognitoModelStopsAllLearningTheRecencyCacheIncluded) {
  LanguageFolder folder;
  Engine engine = latin_engine(folder);
  engine.set_cache_gamma(0.5);
  // The flag belongs to the user model, yet it must also hold back the cache, which lives in the
  // engine's runtime.
  engine.set_user(*user_model::UserModel::create("latin", std::nullopt, std::nullopt, true, false));
  engine.learn({"a", "b"}, 0.999);
  EXPECT_THAT(engine.runtime().cache.words, IsEmpty());
  EXPECT_THAT(engine.runtime().personal.words, IsEmpty());
  EXPECT_THAT(engine.user()->model().uni, IsEmpty());
  engine.user_mut()->set_incognito(false);
  // Counts of exactly 1.0 after this show that the "a" given during incognito was dropped, not
  // kept for later.
  engine.learn({"a"}, 0.999);
  EXPECT_EQ(engine.runtime().cache.words.at("a"), 1.0);
  EXPECT_EQ(engine.user()->model().uni.at("a"), 1.0);
}

TEST(EngineLearning, ViewsMadeBeforeLearningKeepTheirState) {
  LanguageFolder folder;
  Engine engine = latin_engine(folder);
  engine.set_cache_gamma(0.5);
  engine.set_user(*user_model::UserModel::create("latin", std::nullopt, std::nullopt, false, false));
  // A copied engine is a snapshot: learning must give the original new state and leave what the
  // copy sees untouched, for the runtime and the user model alike.
  const Engine before = engine;
  engine.learn({"a"}, 0.999);
  EXPECT_THAT(before.runtime().cache.words, IsEmpty());
  EXPECT_THAT(before.user()->model().uni, IsEmpty());
  EXPECT_FALSE(Engine::same_query_view(before, engine));
  EXPECT_EQ(engine.user()->model().uni.at("a"), 1.0);
}

TEST(EngineLearning, LearnCommittedSavesTheModelAndReportsAFailedSave) {
  LanguageFolder folder;
  Engine engine = latin_engine(folder);
  const auto models = folder.path("models");
  std::filesystem::create_directory(models);
  auto model = user_model::UserModel::create("latin", models / "latin_user.json", std::nullopt, false, false);
  ASSERT_TRUE(model.ok()) << model.error().message;
  engine.set_user(*model);

  // The value inside a successful result tells whether a composition was learned, so without one
  // it is false although the words were learned and saved.
  auto saved = engine.learn_committed({"a"}, {}, 0.999, std::nullopt);
  ASSERT_TRUE(saved.ok()) << saved.error().message;
  EXPECT_FALSE(*saved);
  EXPECT_TRUE(std::filesystem::exists(models / "latin_user.json"));

  // Nothing learned, nothing written: the file may go and stays gone.
  std::filesystem::remove(models / "latin_user.json");
  // A context alone is nothing to learn. The file removed just before would reappear if the model
  // were saved regardless.
  EXPECT_TRUE(engine.learn_committed({}, {"a"}, 0.999, std::nullopt).ok());
  EXPECT_FALSE(std::filesystem::exists(models / "latin_user.json"));

  // The folder turns into a file: the save fails, the words stay learned.
  std::filesystem::remove_all(models);
  // The temporary stream closes at the end of the statement, leaving a plain file where the
  // model's folder was, so the path below it cannot be written.
  std::ofstream(models) << "not a folder";
  auto failed = engine.learn_committed({"b"}, {}, 0.999, std::nullopt);
  ASSERT_FALSE(failed.ok());
  EXPECT_FALSE(failed.error().message.empty());
  // Learning comes before saving and is not rolled back: a caller that gets the error must not
  // learn the same words again.
  EXPECT_EQ(engine.user()->model().uni.at("b"), 1.0);
}

// Chinese compositions on an engine whose lexicon knows 你好, 觉得 and 中.
class ZhCompositionLearning : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine.load_blocklist(folder.write("zh_block.tsv", "禁词\tblock_word\n")).ok());
  }

  // The folder has to be declared before the engine, because members are initialised in this order
  // and the engine's initialiser writes its lexicon through the folder.
  LanguageFolder folder;
  Engine engine = folder.shell("zh", {{"你好", 9}, {"觉得", 5}, {"中", 3}, {"禁词", 1}});
};

// A composition needs several Chinese characters and exactly one valid syllable for each,
// separated by apostrophes. One and nine characters both lie outside the accepted lengths, even
// when the reading matches.
TEST_F(ZhCompositionLearning, RefusesTextsAndReadingsThatDoNotPair) {
  struct Case {
    const char* name;
    const char* text;
    const char* reading;
  };
  const Case cases[] = {
      {"one character", "中", "zhong"},
      {"nine characters", "一二三四五六七八九", "yi'er'san'si'wu'liu'qi'ba'jiu"},
      {"a Latin letter", "你a", "ni'a"},
      {"a full-width digit", "你１", "ni'yi"},
      {"one piece for two characters", "你好", "nihao"},
      {"a piece that is no syllable", "你好", "ni'hxo"},
      {"three pieces for two characters", "你好", "ni'hao'a"},
      {"an empty reading", "你好", ""},
      {"a block word", "禁词", "jin'ci"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine.zh_learn_composition(c.text, c.reading), ZhLearnOutcome::kDeclined);
  }
  // A refusal must leave no trace, neither as a Chinese word nor in the ordinary word counts.
  EXPECT_THAT(engine.runtime().zh_words.entries(), IsEmpty());
  EXPECT_THAT(engine.runtime().personal.words, IsEmpty());
}

TEST_F(ZhCompositionLearning, LearnsIntoTheRuntimeWithoutAUserModel) {
  // Outer space and apostrophes and empty pieces are dropped; jve reads jue.
  EXPECT_EQ(engine.zh_learn_composition(" 你好 ", "'ni''hao'"), ZhLearnOutcome::kNewReading);
  EXPECT_EQ(engine.zh_learn_composition("觉得", "jve'de"), ZhLearnOutcome::kNewReading);
  // The same reading as in the first call is still reported as new: the outcome says whether the
  // transliteration table lists it, and none is loaded here. The cleaned form is the key, so both
  // calls add up to 2.0 under "ni'hao".
  EXPECT_EQ(engine.zh_learn_composition("你好", "ni'hao"), ZhLearnOutcome::kNewReading);
  const EngineRuntime& runtime = engine.runtime();
  ASSERT_EQ(runtime.zh_words.entries().size(), 2u);
  EXPECT_EQ(runtime.zh_words.entries()[0].text, "你好");
  EXPECT_THAT(runtime.zh_words.entries()[0].codes, UnorderedElementsAre(Pair("ni'hao", 2.0)));
  EXPECT_GT(runtime.zh_words.entries()[0].time, 1.6e9) << "stamped with the current time";
  EXPECT_THAT(runtime.zh_words.entries()[1].codes, UnorderedElementsAre(Pair("jue'de", 1.0)));
  EXPECT_EQ(runtime.reading_support.at("你好"), std::set<std::string>{"ni'hao"});
  ASSERT_EQ(runtime.reading_support_words.entries().size(), 2u);
  // The supporting word list records the reading with a count of zero; the uses are counted in
  // zh_words.
  EXPECT_THAT(runtime.reading_support_words.entries()[0].codes, UnorderedElementsAre(Pair("ni'hao", 0.0)));
  EXPECT_EQ(runtime.personal.words.at("你好"), 2.0);
  // Each composition counts as one word, not one per character: two for 你好 and one for 觉得.
  EXPECT_EQ(runtime.personal.learned, 3.0);
}

TEST_F(ZhCompositionLearning, ReadingsOfTheTransliterationTableAreKnown) {
  ASSERT_TRUE(engine.load_translit(folder.write("zh_translit.tsv", "你好\tni'hao\n中\tzhong\n")).ok());
  // The reading is cleaned before the lookup, so the leading apostrophe does not hide the match.
  EXPECT_EQ(engine.zh_learn_composition("你好", "'ni'hao"), ZhLearnOutcome::kKnownReading);
  EXPECT_EQ(engine.zh_learn_composition("你好", "ni'hai"), ZhLearnOutcome::kNewReading);
  EXPECT_EQ(engine.zh_learn_composition("觉得", "jue'de"), ZhLearnOutcome::kNewReading)
      << "listed under no reading";
  EXPECT_THAT(engine.runtime().zh_words.entries()[0].codes, UnorderedElementsAre(Pair("ni'hai", 1.0)))
      << "a known reading is learned as no new one";
}

TEST_F(ZhCompositionLearning, LearnsIntoTheAttachedUserModel) {
  engine.set_user(*user_model::UserModel::create("zh", std::nullopt, std::nullopt, false, false));
  EXPECT_EQ(engine.zh_learn_composition("你好", "ni'hao"), ZhLearnOutcome::kNewReading);
  const user_model::PublishedModel& model = engine.user()->model();
  ASSERT_EQ(model.zh_words.entries().size(), 1u);
  // With a user model the reading is registered there, in place of the runtime's reading_support.
  EXPECT_EQ(model.choice.registered_readings.at("你好"), std::set<std::string>{"ni'hao"});
  EXPECT_THAT(engine.runtime().zh_words.entries(), IsEmpty());

  engine.user_mut()->set_incognito(true);
  // The text and its reading pair correctly, so incognito alone causes the refusal.
  EXPECT_EQ(engine.zh_learn_composition("觉得", "jue'de"), ZhLearnOutcome::kDeclined);
}

TEST_F(ZhCompositionLearning, LearnCommittedReportsTheComposition) {
  auto learned = engine.learn_committed({"你好"}, {}, 0.999, ZhCompositionText{"你好", "ni'hao"});
  ASSERT_TRUE(learned.ok());
  EXPECT_TRUE(*learned);
  // The reading is one piece for two characters. A refused composition is an ordinary false, not
  // an error, so callers must check ok() and the value separately.
  auto refused = engine.learn_committed({"你好"}, {}, 0.999, ZhCompositionText{"你好", "nihao"});
  ASSERT_TRUE(refused.ok());
  EXPECT_FALSE(*refused);
}

// The codes of one composition and its variants, on Chinese folders of both
// lexicon versions opened as the engine opens them.
TEST(ZhCompositionLearningOpened, AnswersEveryVariantOfOneComposition) {
  // Both lexicon versions must give the same outcomes and counts.
  for (const std::uint32_t version : {3u, 5u}) {
    SCOPED_TRACE(version);
    LanguageFolder folder;
    tolv::tools::LexiconSource source;
    source.version = version;
    source.lang = "zh";
    source.words = {{"你", 8}, {"好", 6}, {"你好", 9}, {"们", 3}};
    if (version == 5) source.source_identity.fill(0x5A);
    folder.lexicon(source);
    folder.write("zh_translit.tsv", "你\tni\n好\thao\n你好\tni'hao\n们\tmen\n");
    folder.write("zh_segmentation.tsv", "你\t8\n好\t6\n你好\t9\n们\t3\n");
    // No table is loaded by hand here, so the files have to lie beside the lexicon before this
    // call. The known reading of 你好 below comes from the transliteration file.
    auto opened = open_engine(folder.lexicon_path("zh"), 0);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    Engine& engine = opened->engine;

    struct Case {
      const char* name;
      const char* text;
      const char* reading;
      ZhLearnOutcome outcome;
    };
    const Case cases[] = {
        {"a word the lexicon reads so", "你好", "ni'hao", ZhLearnOutcome::kKnownReading},
        {"the same again", "你好", "ni'hao", ZhLearnOutcome::kKnownReading},
        {"a text that is not Chinese", "hello", "hel'lo", ZhLearnOutcome::kDeclined},
        {"one syllable for two characters", "你好", "ni", ZhLearnOutcome::kDeclined},
        {"a piece that is no syllable", "你好", "ni'hxo", ZhLearnOutcome::kDeclined},
        {"a word the lexicon lacks", "你们", "ni'men", ZhLearnOutcome::kNewReading},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(engine.zh_learn_composition(c.text, c.reading), c.outcome);
    }
    // 你好 is one word, counted twice; its known reading registers nothing.
    const EngineRuntime& runtime = engine.runtime();
    // The three declined cases add nothing, so five calls leave 2 + 1 counts.
    EXPECT_THAT(runtime.personal.words, UnorderedElementsAre(Pair("你好", 2.0), Pair("你们", 1.0)));
    ASSERT_EQ(runtime.zh_words.entries().size(), 1u);
    EXPECT_EQ(runtime.zh_words.entries()[0].text, "你们");
    EXPECT_EQ(runtime.reading_support.count("你好"), 0u);
  }
}

// 行 reads hang three times as often as xing; 乐 has two readings of equal
// weight; 空 has only a phrase code and a code of the ";" kind; 们 none.
TEST(ZhReadingInference, JoinsTheBestSingleSyllableOfEachCharacter) {
  LanguageFolder folder;
  Engine engine = folder.shell(
      "zh", {{"中", 3}, {"国", 2}, {"人", 1}, {"行", 1}, {"乐", 1}, {"空", 1}, {"们", 1}, {"中国", 5}});
  ASSERT_TRUE(engine
                  .load_translit(folder.write("zh_translit.tsv",
                                              "中\tzhong\n国\tguo\n人\tren\n行\txing\n行\thang\n乐\tyue\n"
                                              "乐\tle\n空\t;kong\n空\tkong'jian\n中国\tzhong'guo\n"))
                  .ok());
  // Only 行 gets weights here, which makes "hang" win although "xing" comes first in the other
  // table. 乐 stays a tie, settled as "le" even though "yue" is listed first.
  ASSERT_TRUE(engine.load_zh_readings(folder.write("zh_reading.tsv", "行\txing\t1\n行\thang\t3\n")).ok());

  // Texts are trimmed and a repeat gives one entry. Eight characters still get a reading, nine do
  // not, nor does a single one. 中国 is left out, being in the lexicon and the table already. One
  // character without a usable syllable, such as 他, 空, 们 or "a", drops the whole word: no partial
  // reading is returned.
  const std::vector<std::string> words = {
      "中国人", " 人行 ", "乐人", "中国人", "中国人中国人中国", "中国", "中", "中国人中国人中国人",
      "中他",   "空人",   "人们", "中a",
  };
  EXPECT_THAT(
      engine.zh_infer_readings_batch(words),
      UnorderedElementsAre(Pair("中国人", "zhong'guo'ren"), Pair("人行", "ren'hang"), Pair("乐人", "le'ren"),
                           Pair("中国人中国人中国", "zhong'guo'ren'zhong'guo'ren'zhong'guo")));
  EXPECT_THAT(engine.zh_infer_readings_batch({}), IsEmpty());
}

TEST(ZhCompositionLearningElsewhere, AnEngineWithoutChineseAssetsLearnsNoComposition) {
  LanguageFolder folder;
  Engine engine = folder.shell("latin", {{"你好", 1}});
  // The lexicon holds the word and the reading fits, so the engine's language makes the
  // difference. The word count must stay empty too.
  EXPECT_EQ(engine.zh_learn_composition("你好", "ni'hao"), ZhLearnOutcome::kDeclined);
  EXPECT_THAT(engine.runtime().personal.words, IsEmpty());
}

}  // namespace
}  // namespace ime::engine
