/*
 * Registers Chinese words with their readings on an engine and checks where they are stored, which
 * lookups find them afterwards and which requests are refused. An entry goes to the attached user
 * model if there is one, otherwise to the runtime. The learning gate answers first; the surface
 * and its reading are judged after it. The tests share a fixture with a small lexicon, a reading
 * table and one blocked word.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "certified/proof_search/arc.h"
#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"

namespace ime::engine {
namespace {

using testing::LanguageFolder;
using zh_choice::RegistrationOutcome;

class EngineChoiceRegistration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine.load_blocklist(folder.write("zh_block.tsv", "禁词\tblock_word\n")).ok());
    // Registrations are checked against this table: 中国人 can be read as zhong'guo plus ren, while 中
    // has no reading ren.
    ASSERT_TRUE(engine
                    .load_zh_readings(folder.write(
                        "zh_reading.tsv", "中国\tzhong'guo\t5\n你好\tni'hao\t9\n中\tzhong\t3\n人\tren\t2\n"))
                    .ok());
  }

  user_model::UserModel user_model(const std::string& block_list = "") {
    const auto path = folder.write("user_block.tsv", block_list);
    // The last two arguments turn off incognito and case folding, so this model can close the
    // learning gate only through its block list.
    return *user_model::UserModel::create("zh", std::nullopt, path, false, false);
  }

  LanguageFolder folder;
  // Must stay below the folder, because members are initialised in the order they are declared and
  // this initialiser uses the folder.
  Engine engine = folder.shell("zh", {{"中国", 5}, {"你好", 9}, {"中", 3}, {"人", 2}, {"禁词", 1}});
};

TEST_F(EngineChoiceRegistration, RegistersIntoTheRuntimeWithoutAUserModel) {
  const Engine before = engine;
  EXPECT_EQ(*engine.zh_choice_register_reading("中国人", "zhong'guo'ren"), RegistrationOutcome::kAdded);
  EXPECT_EQ(*engine.zh_choice_register_reading("中国人", "zhong'guo'ren"), RegistrationOutcome::kExisting);
  EXPECT_EQ(engine.runtime().choice.registered_readings.at("中国人"), std::set<std::string>{"zhong'guo'ren"});
  ASSERT_NE(engine.runtime().choice_words.by_text("中国人"), nullptr);
  EXPECT_TRUE(engine.zh_choice_arc_registered("中国人"));
  EXPECT_TRUE(engine.zh_choice_word_admitted("中国人"));
  // 中国 is in the lexicon and has a reading, but it was never registered; being a known word does
  // not make it admitted.
  EXPECT_FALSE(engine.zh_choice_word_admitted("中国"));
  // A view made before the change shares nothing of it.
  EXPECT_TRUE(before.zh_choice_model().registered_readings.empty());
}

TEST_F(EngineChoiceRegistration, RegistersIntoTheAttachedUserModel) {
  engine.set_user(user_model());
  EXPECT_EQ(*engine.zh_choice_register_reading("你好人", "ni'hao'ren"), RegistrationOutcome::kAdded);
  EXPECT_TRUE(engine.user()->model().choice.registered_readings.contains("你好人"));
  EXPECT_NE(engine.user()->model().choice_words.by_text("你好人"), nullptr);
  // The entry is stored once: with a user model attached, the runtime's registrations stay empty.
  EXPECT_TRUE(engine.runtime().choice.registered_readings.empty());
  engine.zh_choice_model_mut().rejected_candidates.insert("中人");
  EXPECT_TRUE(engine.zh_candidate_rejected("中人"));
  EXPECT_FALSE(engine.zh_candidate_rejected("中国"));
}

TEST_F(EngineChoiceRegistration, ARegisteredReadingJoinsTheWordsTheEngineSearches) {
  const auto resolves = [](const Engine& engine, const std::string& text, const std::string& reading) {
    proof_search::Arc arc;
    arc.text = text;
    arc.reading = reading;
    // The arc carries the bare user-word bit and no position of a particular entry, so the text
    // and reading have to identify the word. The returned id must then lead back to the same text.
    arc.word = zh_lattice::kUserWordBit;
    auto id = engine.choice_resolve_word(arc);
    return id.ok() && engine.zh_word(*id) == text;
  };
  for (const bool attached : {false, true}) {
    SCOPED_TRACE(attached ? "user model" : "runtime");
    // Each round works on a fresh copy. On a shared engine the second round could meet the entry
    // of the first, and the last check needs an untouched original.
    Engine learner = engine;
    if (attached) learner.set_user(user_model());
    // Learning 人中 first puts it at position 0, so the registration below has to append 中国人 at
    // position 1 without moving it.
    ASSERT_EQ(learner.zh_learn_composition("人中", "ren'zhong"), ZhLearnOutcome::kNewReading);
    EXPECT_FALSE(resolves(learner, "中国人", "zhong'guo'ren"));
    EXPECT_EQ(*learner.zh_choice_register_reading("中国人", "zhong'guo'ren"), RegistrationOutcome::kAdded);
    const user_model::ZhUserWords& words = learner.zh_user_words();
    ASSERT_EQ(words.entries().size(), 2u);
    EXPECT_EQ(words.id_by_text("人中"), 0u) << "a learned word keeps its place";
    EXPECT_TRUE(words.entries()[1].has_reading("zhong'guo'ren"));
    EXPECT_TRUE(resolves(learner, "中国人", "zhong'guo'ren"));
    EXPECT_FALSE(resolves(learner, "中国人", "zhong'guo'ren'ren"));
    EXPECT_EQ(engine.zh_user_words().entries().size(), 0u) << "the view it was copied from is unchanged";
  }
}

TEST_F(EngineChoiceRegistration, LearningGateComesBeforeEveryOtherCheck) {
  EXPECT_FALSE(engine.zh_choice_learning_allowed(""));
  EXPECT_FALSE(engine.zh_choice_learning_allowed("禁词"));
  EXPECT_TRUE(engine.zh_choice_learning_allowed("中国人"));
  // The reading jin'ci is not in the table and an empty surface is no valid word, yet both calls
  // report the closed gate, which shows that it is asked before the other checks.
  EXPECT_EQ(engine.zh_choice_register_reading("禁词", "jin'ci").error().message,
            "choice learning is disabled for this surface");
  EXPECT_EQ(engine.zh_choice_register_reading("", "").error().message,
            "choice learning is disabled for this surface");

  engine.set_user(user_model("中国人\tblock_word\n人中\tblock_assoc\n"));
  EXPECT_FALSE(engine.zh_choice_learning_allowed("中国人"));
  EXPECT_TRUE(engine.zh_choice_learning_allowed("人中")) << "only word blocks gate learning";
  // The gate was open for 人中 just above; incognito alone closes it, with the block lists
  // unchanged.
  engine.user_mut()->set_incognito(true);
  EXPECT_FALSE(engine.zh_choice_learning_allowed("人中"));
  EXPECT_EQ(engine.zh_choice_register_reading("人中", "ren'zhong").error().message,
            "choice learning is disabled for this surface");
}

TEST_F(EngineChoiceRegistration, RefusesInvalidSurfacesAndReadingsWithTheirTexts) {
  EXPECT_EQ(engine.zh_choice_register_reading("中国a", "zhong'guo'a").error().message,
            "invalid canonical choice surface");
  // Three characters need three syllables and zhong'guo has only two. The next case has the right
  // number, but the table gives 中 only the reading zhong.
  EXPECT_EQ(engine.zh_choice_register_reading("中国人", "zhong'guo").error().message,
            "invalid canonical choice reading");
  EXPECT_EQ(engine.zh_choice_register_reading("中", "ren").error().message,
            "selected character has no static reading support");
  EXPECT_TRUE(engine.runtime().choice.registered_readings.empty());

  LanguageFolder latin_folder;
  // The lexicon holds a Chinese word, so the refusal comes from the engine's language and not from
  // its contents.
  Engine latin = latin_folder.shell("latin", {{"中国", 1}});
  EXPECT_EQ(latin.zh_choice_register_reading("中国人", "zhong'guo'ren").error().message,
            "reading support requires a Chinese engine");
}

}  // namespace
}  // namespace ime::engine
