/*
 * Checks how learning and unlearning change word counts, pairs, display forms and Chinese words,
 * and how decay and pruning bound the model. Without a context, learning first decays and prunes
 * what is there and then adds the new words, so those enter at full weight. With a context, decay
 * and pruning are off and the last context word may pair with the first new word. Larger cases
 * write counts directly through model_mut() and let one learn call do the work.
 */
#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "user/signed_choice/actor_record.h"
#include "user/user_model/user_model.h"

namespace ime::user_model {
namespace {

// Creates an English model with no save path; the default text gives an empty block list.
UserModel model_with_block_list(const std::string& block_list = "") {
  testing::TempDir dir;
  std::ofstream(dir / "block.txt") << block_list;
  auto model = UserModel::create("en", std::nullopt, dir / "block.txt", false, false);
  EXPECT_TRUE(model.ok());
  return std::move(model).value();
}

// `count` words "w<i>" counted i + 1, with display forms and some pairs.
UserModel large_model(int count, int pairs) {
  UserModel handle = model_with_block_list();
  PublishedModel& model = handle.model_mut();
  PersonalPairs::Flat flat;
  // Counts rise with the index, so "w0" is the weakest word. They are set directly, and `n` and
  // `mass` do not follow them.
  for (int i = 0; i < count; ++i) {
    const std::string word = "w" + std::to_string(i);
    model.uni[word] = i + 1;
    model.display[word] = "W" + std::to_string(i);
  }
  // Pair counts cycle through 1 to 1000, so 31000 pairs give 31 of each count.
  for (int i = 0; i < pairs; ++i) flat[pair_key("p" + std::to_string(i), "q")] = i % 1000 + 1;
  model.personal_pairs = PersonalPairs::from_flat(std::move(flat));
  return handle;
}

// The cap holds for the count of a word and of a pair. `n` goes on to 1500, while `mass` follows
// the capped counts and stops at 1000.
TEST(UserModelLearning, CountsAreCappedWhileTheTotalKeepsCounting) {
  UserModel model = model_with_block_list();
  for (int i = 0; i < 1500; ++i) model.learn({"w"}, 1);
  EXPECT_EQ(model.model().uni.at("w"), 1000);
  EXPECT_EQ(model.model().n, 1500);
  EXPECT_EQ(model.model().mass, 1000);
  for (int i = 0; i < 1100; ++i) model.learn_incremental({"b"}, {"w"}, 1);
  EXPECT_EQ(model.model().personal_pairs.flat().at(pair_key("w", "b")), 1000);
  EXPECT_EQ(model.model().display.at("w"), "w");
}

// A blocked word leaves a gap that is not bridged: with "x" between them, "a" and "b" do not pair.
// `n` is 5 because "x" is the one word of six not counted.
TEST(UserModelLearning, BlockedWordsBreakThePairChain) {
  UserModel model = model_with_block_list("x\tblock_word\nc d\tblock_assoc\n");
  model.learn({"a", "x", "b", "c", "d", "e"}, 1);
  const auto& pairs = model.model().personal_pairs.flat();
  EXPECT_FALSE(model.model().uni.contains("x"));
  EXPECT_FALSE(pairs.contains(pair_key("a", "x")));
  EXPECT_FALSE(pairs.contains(pair_key("x", "b")));
  EXPECT_FALSE(pairs.contains(pair_key("a", "b")));
  EXPECT_TRUE(pairs.contains(pair_key("b", "c")));
  EXPECT_FALSE(pairs.contains(pair_key("c", "d")));  // blocked association, words still learned
  EXPECT_TRUE(pairs.contains(pair_key("d", "e")));
  EXPECT_EQ(model.model().n, 5);

  // The end of the context decides: when it is the blocked "x", the new word does not pair with
  // it, and when it is "a", it pairs although "x" stands earlier.
  model.learn_incremental({"f"}, {"a", "x"}, 1);
  EXPECT_FALSE(pairs.contains(pair_key("x", "f")));
  model.learn_incremental({"g"}, {"x", "a"}, 1);
  EXPECT_TRUE(model.model().personal_pairs.flat().contains(pair_key("a", "g")));
}

// A Chinese character that ends what is learned is counted but pairs with
// nothing before it; inside, it pairs as any word does.
TEST(UserModelLearning, AChineseCharacterPairsOnlyWithAWordLearnedAfterIt) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> context;
    std::vector<std::pair<const char*, const char*>> paired;
    std::vector<std::pair<const char*, const char*>> unpaired;
  };
  // In the third case the inner character pairs with the one before it, but the last one does not.
  // A context changes nothing for a lone final character, a final word of two characters pairs
  // normally, and a single Latin letter is treated as an ordinary word.
  const Case cases[] = {
      {{"的", "配"}, {}, {}, {{"的", "配"}}},
      {{"的", "配置"}, {}, {{"的", "配置"}}, {}},
      {{"一", "个", "块"}, {}, {{"一", "个"}}, {{"个", "块"}}},
      {{"配"}, {"的"}, {}, {{"的", "配"}}},
      {{"配", "置"}, {"的"}, {{"的", "配"}}, {{"配", "置"}}},
      {{"is", "a"}, {}, {{"is", "a"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    UserModel model = large_model(0, 0);
    model.learn_incremental(c.words, c.context, 1);
    const auto& pairs = model.model().personal_pairs.flat();
    for (const std::string& word : c.words) EXPECT_EQ(model.model().uni.at(word), 1.0) << word;
    for (const auto& [previous, next] : c.paired) EXPECT_TRUE(pairs.contains(pair_key(previous, next)));
    for (const auto& [previous, next] : c.unpaired) EXPECT_FALSE(pairs.contains(pair_key(previous, next)));
    model.unlearn(c.words);
    // Unlearning is given the words without their context, so removal of pairs is checked only
    // where no context was used.
    for (const auto& [previous, next] : c.paired)
      if (c.context.empty()) {
        EXPECT_FALSE(model.model().personal_pairs.flat().contains(pair_key(previous, next)));
      }
  }
}

TEST(UserModelLearning, DecayRemovesCountsBelowTheThreshold) {
  UserModel model = large_model(0, 0);
  PublishedModel& m = model.model_mut();
  m.uni = {{"small", 0.09}, {"edge", 0.1}};
  m.display = {{"small", "Small"}, {"edge", "Edge"}};
  m.personal_pairs =
      PersonalPairs::from_flat({{pair_key("small", "edge"), 0.09}, {pair_key("edge", "small"), 0.1}});
  m.zh_words.add("small", "s", 1, 0);
  m.zh_words.add("edge", "e", 1, 0);
  model.learn({"new"}, 0.5);
  const PublishedModel& after = model.model();
  EXPECT_FALSE(after.uni.contains("small"));
  EXPECT_FALSE(after.display.contains("small"));
  EXPECT_EQ(after.uni.at("edge"), 0.05);
  EXPECT_EQ(after.display.at("edge"), "Edge");
  EXPECT_EQ(after.personal_pairs.flat().size(), 1u);
  EXPECT_EQ(after.personal_pairs.flat().at(pair_key("edge", "small")), 0.05);
  ASSERT_EQ(after.zh_words.entries().size(), 1u);
  EXPECT_EQ(after.zh_words.entries()[0].text, "edge");
  // The 0.05 left of "edge" plus 1 for "new", which is added after the decay and so is not halved.
  EXPECT_DOUBLE_EQ(after.mass, 1.05);
}

// Decay 0 clears the earlier counts, display forms, pairs and Chinese words, leaving just the two
// new words and the pair between them.
TEST(UserModelLearning, DecayZeroEmptiesTheModelBeforeLearning) {
  UserModel model = large_model(100, 100);
  model.model_mut().zh_words.add("w5", "r", 1, 0);
  model.learn({"a", "b"}, 0);
  const PublishedModel& after = model.model();
  EXPECT_EQ(after.uni, (std::unordered_map<std::string, double>{{"a", 1}, {"b", 1}}));
  EXPECT_EQ(after.display.size(), 2u);
  EXPECT_EQ(after.personal_pairs.flat().size(), 1u);
  EXPECT_TRUE(after.zh_words.entries().empty());
  EXPECT_EQ(after.mass, 2);
}

// "w1" keeps its count of 2 instead of halving to 1. Both sizes grow by one, the new word and its
// pair with "w1", although they are large enough to be pruned in the next test.
TEST(UserModelLearning, AContextTurnsDecayAndPruningOff) {
  UserModel model = large_model(13000, 31000);
  model.learn_incremental({"x"}, {"w1"}, 0.5);
  EXPECT_EQ(model.model().uni.size(), 13001u);
  EXPECT_EQ(model.model().uni.at("w1"), 2);
  EXPECT_EQ(model.model().personal_pairs.flat().size(), 31001u);
}

TEST(UserModelLearning, PruningKeepsTheStrongestUnprotectedWordsAndPairs) {
  UserModel model = large_model(13000, 31000);
  // A decay just below 1 hardly changes the counts and keeps their order, so the expected
  // survivors can be read from the original numbers.
  model.learn({"new"}, 1 - 1e-9);
  const PublishedModel& after = model.model();
  // 10000 kept, then "new" learned.
  EXPECT_EQ(after.uni.size(), 10001u);
  EXPECT_TRUE(after.uni.contains("w12999"));
  // Of 13000 words the weakest 3000, "w0" to "w2999", go, and their display forms go with them.
  EXPECT_TRUE(after.uni.contains("w3000"));
  EXPECT_FALSE(after.uni.contains("w2999"));
  EXPECT_FALSE(after.display.contains("w2999"));
  EXPECT_EQ(after.display.size(), 10001u);
  EXPECT_EQ(after.personal_pairs.flat().size(), 24000u);
  double lowest_kept = 1e9;
  for (const auto& [key, count] : after.personal_pairs.flat()) lowest_kept = std::min(lowest_kept, count);
  // 31 pairs per count 1..1000: all 6975 of counts 1..225 and 25 of 226 go.
  EXPECT_EQ(lowest_kept, 226 * (1 - 1e-9));
  // Counts are fractions after the decay, so the sum can depend on the order of addition; it is
  // taken in the map's own order and compared exactly.
  double sum = 0;
  for (const auto& [key, count] : after.uni) sum += count;
  EXPECT_EQ(after.mass, sum);
}

TEST(UserModelLearning, ProtectedWordsSurvivePruningAndShrinkTheBudget) {
  UserModel model = large_model(13000, 0);
  PublishedModel& m = model.model_mut();
  // 9500 protected: the weakest words, through readings and signed targets.
  for (int i = 0; i < 9000; ++i) m.choice.registered_readings["w" + std::to_string(i)] = {"r"};
  signed_choice::ActorRecord writer{"device", 1, {}};
  for (int i = 9000; i < 9500; ++i)
    writer.parameters[signed_choice::Feature::word("w" + std::to_string(i))] =
        signed_choice::Dyadic::from_f64(1);
  m.choice.signed_state = *signed_choice::SignedChoiceState::from_records({writer});
  // Of the 3500 unprotected words "w9500" to "w12999", the strongest 1024 stay, which begins at
  // "w11976". Protected words stay however weak they are, so "w0" survives while the stronger
  // "w11975" goes.
  model.learn({"new"}, 1 - 1e-9);
  const PublishedModel& after = model.model();
  EXPECT_EQ(after.uni.size(), 9500u + 1024u + 1u);  // 10000 - 9500 is below the floor
  EXPECT_TRUE(after.uni.contains("w0"));
  EXPECT_TRUE(after.uni.contains("w9499"));
  EXPECT_FALSE(after.uni.contains("w9500"));
  EXPECT_TRUE(after.uni.contains("w11976"));
  EXPECT_FALSE(after.uni.contains("w11975"));
}

// With equal counts the smaller keys win: "k100000" to "k109999" are the 10000 kept. Adding 100000
// gives each number six digits, so byte order matches numeric order.
TEST(UserModelLearning, PruningBreaksCountTiesByKeyBytes) {
  UserModel model = large_model(0, 0);
  PublishedModel& m = model.model_mut();
  for (int i = 0; i < 12001; ++i) m.uni["k" + std::to_string(100000 + i)] = 1;
  model.learn({"new"}, 1 - 1e-9);
  EXPECT_EQ(model.model().uni.size(), 10001u);
  EXPECT_TRUE(model.model().uni.contains("k109999"));
  EXPECT_FALSE(model.model().uni.contains("k110000"));
}

TEST(UserModelLearning, UnlearningTakesBackCountsFormsPairsAndChineseWords) {
  UserModel model = model_with_block_list();
  model.learn({"a", "b"}, 1);
  model.learn({"a", "b"}, 1);
  // Also counts "b" as an ordinary word, taking it to 3 and `n` to 5. That is why "b" is still 2
  // and `n` 3 after the first unlearning.
  model.learn_zh_word("b", "r", true, 1);
  model.unlearn({"a", "b"});
  EXPECT_EQ(model.model().uni.at("a"), 1);
  EXPECT_EQ(model.model().uni.at("b"), 2);
  EXPECT_EQ(model.model().personal_pairs.flat().at(pair_key("a", "b")), 1);
  EXPECT_EQ(model.model().n, 3);
  // "b" is listed twice to take back its remaining count of 2. Once the counts are gone, the
  // display forms, the pair and its row, and the Chinese word must be gone too.
  model.unlearn({"a", "b", "b"});
  const PublishedModel& after = model.model();
  EXPECT_FALSE(after.uni.contains("a"));
  EXPECT_FALSE(after.uni.contains("b"));
  EXPECT_TRUE(after.display.empty());
  EXPECT_TRUE(after.personal_pairs.flat().empty());
  EXPECT_TRUE(after.personal_pairs.rows().empty());
  EXPECT_TRUE(after.zh_words.entries().empty());
  EXPECT_EQ(after.n, 0);
  EXPECT_EQ(after.mass, 0);
  const UserModel before = model;
  // Unlearning a word the model does not hold changes nothing, so counts cannot fall below zero
  // this way.
  model.unlearn({"a"});
  EXPECT_TRUE(model.same_published_values(before));
}

// Learning the same word and reading again raises its count to 2 and moves its time to 6, but
// registers no second reading in `choice_words`.
TEST(UserModelLearning, ChineseWordsRegisterTheirReadingsOnce) {
  UserModel model = model_with_block_list("\xe5\x9d\x8f\tblock_word\n");
  EXPECT_TRUE(model.learn_zh_word("\xe4\xbd\xa0\xe5\xa5\xbd", "ni'hao", true, 5));
  EXPECT_TRUE(model.learn_zh_word("\xe4\xbd\xa0\xe5\xa5\xbd", "ni'hao", true, 6));
  const PublishedModel& after = model.model();
  EXPECT_EQ(after.zh_words.by_text("\xe4\xbd\xa0\xe5\xa5\xbd")->codes[0].second, 2);
  EXPECT_EQ(after.zh_words.by_text("\xe4\xbd\xa0\xe5\xa5\xbd")->time, 6);
  EXPECT_EQ(after.choice_words.entries().size(), 1u);
  EXPECT_EQ(after.choice_words.entries()[0].codes.size(), 1u);
  EXPECT_EQ(after.uni.at("\xe4\xbd\xa0\xe5\xa5\xbd"), 2);
  // With false as the third argument the call still succeeds, yet no entry is added to `zh_words`.
  EXPECT_TRUE(model.learn_zh_word("\xe5\x86\x8d", "zai", false, 1));
  EXPECT_EQ(after.zh_words.entries().size(), 1u);
  // The blocked word, an empty word and an empty reading are each refused with false.
  EXPECT_FALSE(model.learn_zh_word("\xe5\x9d\x8f", "huai", true, 1));
  EXPECT_FALSE(model.learn_zh_word("", "x", true, 1));
  EXPECT_FALSE(model.learn_zh_word("x", "", true, 1));
}

// Decay 0 would empty a normal model before learning, so this is the strongest call to ignore.
// Equal addresses show that the copy still shares its published model with the original, so
// learning did not even make a private copy.
TEST(UserModelLearning, IncognitoLearnsNothingAndLeavesTheModelShared) {
  testing::TempDir dir;
  auto created = UserModel::create("en", std::nullopt, std::nullopt, true, false);
  ASSERT_TRUE(created.ok());
  UserModel model = *created;
  model.learn({"a"}, 0);
  EXPECT_FALSE(model.learn_zh_word("a", "r", true, 0));
  EXPECT_EQ(&model.model(), &created->model());
  EXPECT_TRUE(model.model().uni.empty());
}

}  // namespace
}  // namespace ime::user_model
